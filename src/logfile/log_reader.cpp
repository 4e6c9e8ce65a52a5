#include "logfile/log_reader.h"

#include <QDate>
#include <QtEndian>
#include <bit>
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

// Cuts a row into its fields at tabs, looking at eight bytes at a time: fields are a few bytes
// long, so a loop over single bytes mispredicts its branch at nearly every field. False when
// there are more or fewer fields than a row has.
bool split_fields(QByteArrayView line, std::array<QByteArrayView, FIELD_COUNT>& fields) {
    constexpr quint64 LOW_SEVEN = 0x7f7f7f7f7f7f7f7fULL;
    constexpr quint64 TABS = 0x0909090909090909ULL;
    const char* const end = line.data() + line.size();
    const char* field_start = line.data();
    int count = 0;
    const auto cut_at = [&](const char* tab) {
        if (count == FIELD_COUNT - 1) return false;  // too many fields
        fields[count++] = QByteArrayView(field_start, tab - field_start);
        field_start = tab + 1;
        return true;
    };
    const char* next = line.data();
    for (; end - next >= 8; next += 8) {
        const quint64 word = qFromLittleEndian<quint64>(next) ^ TABS;
        // The high bit of each byte that was a tab, and of no other.
        quint64 tabs = ~(((word & LOW_SEVEN) + LOW_SEVEN) | word | LOW_SEVEN);
        for (; tabs != 0; tabs &= tabs - 1) {
            if (!cut_at(next + std::countr_zero(tabs) / 8)) return false;
        }
    }
    for (; next != end; ++next) {
        if (*next == '\t' && !cut_at(next)) return false;
    }
    if (count != FIELD_COUNT - 1) return false;  // too few fields
    fields[count] = QByteArrayView(field_start, end - field_start);
    return true;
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
    if (!split_fields(line, fields)) return std::nullopt;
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
