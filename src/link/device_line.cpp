#include "link/device_line.h"

#include <QStringView>
#include <tuple>

namespace {

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 if none starts there.
// Overlong forms, surrogates and code points above U+10FFFF count as invalid.
qsizetype valid_utf8_length(const unsigned char* bytes, qsizetype size, qsizetype i) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > size) return 0;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return 0;
    }
    return length;
}

// The code point of a valid sequence of `length` bytes (see valid_utf8_length).
char32_t decode_sequence(const unsigned char* bytes, qsizetype length) {
    static constexpr unsigned char LEAD_MASK[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code_point = bytes[0] & LEAD_MASK[length];
    for (qsizetype k = 1; k < length; ++k) code_point = (code_point << 6) | (bytes[k] & 0x3F);
    return code_point;
}

constexpr qsizetype FIELDS = std::tuple_size_v<PMReading>;

// Whether a diagnostic mark ("drv:", "mode:" or "ERROR", case-sensitive) ends at `end`. Marks are
// only looked for where one can end, at a ':' or an 'R': a general substring search per mark
// would cost more than the whole parse.
bool mark_ends_at(QStringView line, qsizetype end) {
    const auto ends_with = [line, end](QLatin1String mark) {
        return end >= mark.size() && line.sliced(end - mark.size(), mark.size()) == mark;
    };
    switch (line[end - 1].unicode()) {
        case u':':
            return ends_with(QLatin1String("drv:")) || ends_with(QLatin1String("mode:"));
        case u'R':
            return ends_with(QLatin1String("ERROR"));
        default:
            return false;
    }
}

}  // namespace

QString decode_device_bytes(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();

    // Fast path: most lines are plain ASCII.
    qsizetype i = 0;
    while (i < size && data[i] < 0x80) ++i;
    if (i == size) {
        // Trimmed before the copy: the same whitespace as QString::trimmed within ASCII.
        const auto is_space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        qsizetype begin = 0;
        qsizetype end = size;
        while (begin < end && is_space(data[begin])) ++begin;
        while (end > begin && is_space(data[end - 1])) --end;
        return QString::fromLatin1(bytes.constData() + begin, end - begin);
    }

    // Decoded straight into the result: no sequence gives more UTF-16 units than it has bytes.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    qsizetype used = 0;
    for (qsizetype k = 0; k < i; ++k) out[used++] = QChar(data[k]);
    while (i < size) {
        if (data[i] < 0x80) {
            out[used++] = QChar(data[i++]);
            continue;
        }
        const qsizetype length = valid_utf8_length(data, size, i);
        if (length == 0) {
            ++i;  // an invalid byte is dropped; decoding resumes at the next one
            continue;
        }
        const char32_t code_point = decode_sequence(data + i, length);
        if (QChar::requiresSurrogates(code_point)) {
            out[used++] = QChar(QChar::highSurrogate(code_point));
            out[used++] = QChar(QChar::lowSurrogate(code_point));
        } else {
            out[used++] = QChar(static_cast<char16_t>(code_point));
        }
        i += length;
    }
    text.truncate(used);
    return std::move(text).trimmed();
}

std::optional<PMReading> parse_device_line(const QString& raw_line) {
    const QStringView clean = QStringView(raw_line).trimmed();
    if (clean.isEmpty()) return std::nullopt;

    // One pass finds the commas and any diagnostic mark. Every comma separates, so six fields
    // need exactly five; a line is rejected before any of its text is copied.
    qsizetype commas[FIELDS];
    qsizetype comma_count = 0;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const char16_t c = clean[i].unicode();
        if (c == u',') {
            if (comma_count == FIELDS - 1) return std::nullopt;
            commas[comma_count++] = i;
        } else if ((c == u':' || c == u'R') && mark_ends_at(clean, i + 1)) {
            return std::nullopt;
        }
    }
    if (comma_count != FIELDS - 1) return std::nullopt;
    commas[FIELDS - 1] = clean.size();

    QStringView values[FIELDS];
    qsizetype start = 0;
    for (qsizetype field = 0; field < FIELDS; ++field) {
        QStringView value = clean.sliced(start, commas[field] - start);
        if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace())) {
            value = value.trimmed();
        }
        if (value.isEmpty()) return std::nullopt;
        values[field] = value;
        start = commas[field] + 1;
    }
    PMReading reading;
    for (qsizetype field = 0; field < FIELDS; ++field) reading[field] = values[field].toString();
    return reading;
}
