#include "logfile/log_reader.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <limits>

#include "logfile/log_local_time.h"
#include "logfile/log_row.h"

namespace {

constexpr int FIELD_COUNT = 9;

QByteArrayView without_carriage_return(QByteArrayView line) {
    if (!line.isEmpty() && line.back() == '\r') line.chop(1);
    return line;
}

// The header line without its line ending.
const QByteArray& header_text() {
    static const QByteArray text = [] {
        const QByteArray line = log_header_line();
        return line.left(line.size() - log_line_ending().size());
    }();
    return text;
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

// The value of `count` decimal digits at `text`, or -1 when one of them is not a digit.
int digits_value(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (!is_digit(text[i])) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<qint64> parse_index(QByteArrayView field) {
    // Eighteen digits always fit into qint64.
    if (field.isEmpty() || field.size() > 18) return std::nullopt;
    qint64 value = 0;
    for (const char character : field) {
        if (!is_digit(character)) return std::nullopt;
        value = value * 10 + (character - '0');
    }
    return value;
}

// "yyyy-MM-dd" and "HH:mm:ss", as the writer formats them, to the instants they can stand for.
std::optional<LocalInstants> parse_instant(QByteArrayView date, QByteArrayView time) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    if (time.size() != 8 || time[2] != ':' || time[5] != ':') return std::nullopt;
    const int year = digits_value(date.data(), 4);
    const int month = digits_value(date.data() + 5, 2);
    const int day = digits_value(date.data() + 8, 2);
    const int hour = digits_value(time.data(), 2);
    const int minute = digits_value(time.data() + 3, 2);
    const int second = digits_value(time.data() + 6, 2);
    if (!QDate::isValid(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return std::nullopt;
    }
    return local_instants(year, month, day, hour, minute, second);
}

LogFieldKind parse_value(QByteArrayView field, double& value) {
    value = std::numeric_limits<double>::quiet_NaN();
    if (field.size() == 1 && field[0] == '-') return LogFieldKind::Missing;
    // Devices send whole numbers: those are read here, everything else by from_chars.
    if (!field.isEmpty() && field.size() <= 15) {
        qint64 whole = 0;
        bool digits_only = true;
        for (const char character : field) {
            if (!is_digit(character)) {
                digits_only = false;
                break;
            }
            whole = whole * 10 + (character - '0');
        }
        if (digits_only) {
            value = static_cast<double>(whole);
            return LogFieldKind::Number;
        }
    }
    double number = 0;
    const char* const end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, number);
    // "nan" and "inf" are words a device might send, not measurements.
    if (field.isEmpty() || error != std::errc() || stop != end || !std::isfinite(number)) {
        return LogFieldKind::Text;
    }
    value = number;
    return LogFieldKind::Number;
}

}  // namespace

void register_log_metatypes() {
    qRegisterMetaType<LogRecord>();
    qRegisterMetaType<QList<LogRecord>>();
}

bool is_log_header(QByteArrayView line) {
    return without_carriage_return(line) == QByteArrayView(header_text());
}

bool could_be_log_header(QByteArrayView start) {
    static const QByteArray header_and_return = header_text() + '\r';
    return header_and_return.startsWith(start);
}

namespace {

std::optional<LogRecord> parse_row(QByteArrayView line, LogTimeOrder* order) {
    line = without_carriage_return(line);
    if (line.isEmpty()) return std::nullopt;
    std::array<QByteArrayView, FIELD_COUNT> fields;
    const char* next = line.data();
    const char* const end = next + line.size();
    // Fields are a few bytes long: a plain loop beats a memchr call per field.
    int count = 0;
    const char* field_start = next;
    for (; next != end; ++next) {
        if (*next != '\t') continue;
        if (count == FIELD_COUNT - 1) return std::nullopt;  // too many fields
        fields[count++] = QByteArrayView(field_start, next - field_start);
        field_start = next + 1;
    }
    if (count != FIELD_COUNT - 1) return std::nullopt;  // too few fields
    fields[count] = QByteArrayView(field_start, end - field_start);
    const std::optional<qint64> index = parse_index(fields[0]);
    if (!index) return std::nullopt;
    const std::optional<LocalInstants> instants = parse_instant(fields[1], fields[2]);
    if (!instants) return std::nullopt;
    LogRecord record;
    record.index = *index;
    record.msecs_since_epoch = order ? order->place(*instants) : instants->first_msecs;
    for (int i = 0; i < 6; ++i) record.kinds[i] = parse_value(fields[3 + i], record.values[i]);
    return record;
}

}  // namespace

std::optional<LogRecord> parse_log_row(QByteArrayView line) { return parse_row(line, nullptr); }

std::optional<LogRecord> parse_log_row(QByteArrayView line, LogTimeOrder& order) {
    return parse_row(line, &order);
}
