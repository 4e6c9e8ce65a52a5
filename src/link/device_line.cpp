#include "link/device_line.h"

#include <QList>
#include <QStringView>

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

bool is_diagnostic(const QString& line) {
    return line.contains(QLatin1String("drv:")) || line.contains(QLatin1String("mode:")) ||
           line.contains(QLatin1String("ERROR"));
}

}  // namespace

QString decode_device_bytes(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();

    // Fast path: most lines are plain ASCII.
    qsizetype i = 0;
    while (i < size && data[i] < 0x80) ++i;
    if (i == size) return QString::fromLatin1(bytes).trimmed();

    QByteArray valid;
    valid.reserve(size);
    valid.append(bytes.constData(), i);
    while (i < size) {
        const qsizetype length = valid_utf8_length(data, size, i);
        if (length == 0) {
            ++i;  // an invalid byte is dropped; decoding resumes at the next one
            continue;
        }
        valid.append(bytes.constData() + i, length);
        i += length;
    }
    return QString::fromUtf8(valid).trimmed();
}

std::optional<PMReading> parse_device_line(const QString& raw_line) {
    if (raw_line.isEmpty()) return std::nullopt;
    const QString clean = raw_line.trimmed();
    if (is_diagnostic(clean)) return std::nullopt;

    PMReading reading;
    qsizetype count = 0;
    for (const QStringView token : QStringView(clean).split(u',')) {
        if (count == static_cast<qsizetype>(reading.size())) return std::nullopt;
        const QStringView value = token.trimmed();
        if (value.isEmpty()) return std::nullopt;
        reading[count++] = value.toString();
    }
    if (count != static_cast<qsizetype>(reading.size())) return std::nullopt;
    return reading;
}
