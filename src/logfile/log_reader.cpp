#include "logfile/log_reader.h"

#include <QDate>
#include <QtEndian>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "logfile/log_local_time.h"
#include "logfile/log_row.h"

namespace {

constexpr int FIELD_COUNT = LOG_FIELD_COUNT;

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

// Eight bytes of text as one word, the first in the lowest byte.
quint64 load_word(const char* at) { return qFromLittleEndian<quint64>(at); }

constexpr quint64 ZERO_DIGITS = 0x3030303030303030ULL;
constexpr quint64 HIGH_NIBBLES = 0xf0f0f0f0f0f0f0f0ULL;

// The value of a word of eight decimal digits, the first in the lowest byte, or -1 when one of
// its bytes is not a digit. Fields are a few digits long: a loop over them mispredicts its end
// at nearly every field, this does not branch per digit.
qint64 eight_digits_value(quint64 word) {
    // A digit is 0x30 to 0x39: its high nibble is 3, and stays 3 when 6 is added.
    if ((word & HIGH_NIBBLES) != ZERO_DIGITS ||
        ((word + 0x0606060606060606ULL) & HIGH_NIBBLES) != ZERO_DIGITS) {
        return -1;
    }
    // Pairs, then fours, then all eight digits combined by multiplication.
    word = ((word & 0x0f0f0f0f0f0f0f0fULL) * 2561) >> 8;
    word = ((word & 0x00ff00ff00ff00ffULL) * 6553601) >> 16;
    return static_cast<qint64>(((word & 0x0000ffff0000ffffULL) * 42949672960001ULL) >> 32);
}

// `word` holds a field of `size` bytes (1 to 8) in its highest bytes: the rest become leading
// zeros.
quint64 with_leading_zeros(quint64 word, qsizetype size) {
    const quint64 field = ~0ULL << (8 * (8 - size));
    return (word & field) | (ZERO_DIGITS & ~field);
}

// The value of a field of one to eight digits that ends at least eight bytes into `line`, or -1.
qint64 short_number_value(QByteArrayView field) {
    return eight_digits_value(
        with_leading_zeros(load_word(field.data() + field.size() - 8), field.size()));
}

std::optional<qint64> parse_index(QByteArrayView line, QByteArrayView field) {
    // The index starts the line: eight bytes from there hold it when it is short.
    if (!field.isEmpty() && field.size() <= 8 && line.size() >= 8) {
        const quint64 word = load_word(line.data()) << (8 * (8 - field.size()));
        const qint64 value = eight_digits_value(with_leading_zeros(word, field.size()));
        if (value < 0) return std::nullopt;
        return value;
    }
    // Eighteen digits always fit into qint64.
    if (field.isEmpty() || field.size() > 18) return std::nullopt;
    qint64 value = 0;
    for (const char character : field) {
        if (!is_digit(character)) return std::nullopt;
        value = value * 10 + (character - '0');
    }
    return value;
}

// A date as days since the epoch, or nullopt when it is not a valid "yyyy-MM-dd".
std::optional<qint64> parse_date(QByteArrayView date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    const int year = digits_value(date.data(), 4);
    const int month = digits_value(date.data() + 5, 2);
    const int day = digits_value(date.data() + 8, 2);
    if (!QDate::isValid(year, month, day)) return std::nullopt;
    return days_since_epoch(year, month, day);
}

// parse_date() of the row before is kept per thread: rows of a day share their date.
std::optional<qint64> parse_date_of_row(QByteArrayView date) {
    struct Previous {
        std::array<char, 10> text{};
        std::optional<qint64> days;
    };
    thread_local Previous previous;
    if (date.size() != 10) return std::nullopt;
    // Ten bytes, compared as two overlapping words.
    if (load_word(date.data()) != load_word(previous.text.data()) ||
        load_word(date.data() + 2) != load_word(previous.text.data() + 2) || !previous.days) {
        std::memcpy(previous.text.data(), date.data(), previous.text.size());
        previous.days = parse_date(date);
    }
    return previous.days;
}

// "yyyy-MM-dd" and "HH:mm:ss", as the writer formats them, to the instants they can stand for.
std::optional<LocalInstants> parse_instant(QByteArrayView date, QByteArrayView time) {
    if (time.size() != 8 || time[2] != ':' || time[5] != ':') return std::nullopt;
    const std::optional<qint64> days = parse_date_of_row(date);
    if (!days) return std::nullopt;
    const int hour = digits_value(time.data(), 2);
    const int minute = digits_value(time.data() + 3, 2);
    const int second = digits_value(time.data() + 6, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    return local_instants_on_day(*days, hour, minute, second);
}

// A value field that ends at least eight bytes into its line.
LogFieldKind parse_value(QByteArrayView field, double& value) {
    value = std::numeric_limits<double>::quiet_NaN();
    if (field.size() == 1 && field[0] == '-') return LogFieldKind::Missing;
    // Devices send whole numbers: those are read here, everything else by from_chars.
    if (!field.isEmpty() && field.size() <= 8) {
        const qint64 whole = short_number_value(field);
        if (whole >= 0) {
            value = static_cast<double>(whole);
            return LogFieldKind::Number;
        }
    } else if (field.size() > 8 && field.size() <= 15) {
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

using RowFields = LogRowFields;

// Cuts a row into its fields at tabs, looking at eight bytes at a time: fields are a few bytes
// long, so a loop over single bytes mispredicts its branch at nearly every field. False when
// there are more or fewer fields than a row has.
bool split_fields(QByteArrayView line, RowFields& fields) {
    constexpr quint64 LOW_SEVEN = 0x7f7f7f7f7f7f7f7fULL;
    constexpr quint64 TABS = 0x0909090909090909ULL;
    const qsizetype size = line.size();
    fields.line = line.data();
    fields.starts[0] = 0;
    int count = 1;
    const auto cut_at = [&](qsizetype tab) {
        if (count == FIELD_COUNT) return false;  // too many fields
        fields.starts[count++] = tab + 1;
        return true;
    };
    qsizetype next = 0;
    for (; size - next >= 8; next += 8) {
        const quint64 word = load_word(line.data() + next) ^ TABS;
        // The high bit of each byte that was a tab, and of no other.
        quint64 tabs = ~(((word & LOW_SEVEN) + LOW_SEVEN) | word | LOW_SEVEN);
        for (; tabs != 0; tabs &= tabs - 1) {
            if (!cut_at(next + std::countr_zero(tabs) / 8)) return false;
        }
    }
    for (; next != size; ++next) {
        if (line[next] == '\t' && !cut_at(next)) return false;
    }
    if (count != FIELD_COUNT) return false;  // too few fields
    fields.starts[FIELD_COUNT] = size + 1;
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

std::optional<LogRecord> parse_row(QByteArrayView line, LogTimeOrder* order, RowFields& fields) {
    line = without_carriage_return(line);
    if (line.isEmpty()) return std::nullopt;
    if (!split_fields(line, fields)) return std::nullopt;
    const std::optional<qint64> index = parse_index(line, fields[0]);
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

std::optional<LogRecord> parse_log_row(QByteArrayView line) {
    RowFields fields;
    return parse_row(line, nullptr, fields);
}

std::optional<LogRecord> parse_log_row(QByteArrayView line, LogTimeOrder& order,
                                       LogRowFields* fields) {
    if (fields != nullptr) return parse_row(line, &order, *fields);
    RowFields own;
    return parse_row(line, &order, own);
}

std::optional<LocalInstants> log_row_instants(QByteArrayView line) {
    line = without_carriage_return(line);
    RowFields fields;
    if (line.isEmpty() || !split_fields(line, fields) || !parse_index(line, fields[0])) {
        return std::nullopt;
    }
    return parse_instant(fields[1], fields[2]);
}
