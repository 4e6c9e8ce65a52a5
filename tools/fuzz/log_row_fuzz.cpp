// Reading fields as they may come from a device, written as a log row: whatever the values hold,
// a row is one line of nine tab-separated fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "logfile/log_row.h"

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& row) {
    std::fprintf(stderr, "invariant broken: %s\nrow: %s\n", what, row.toHex(' ').constData());
    std::abort();
}

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

// Input: a 4-byte index, an 8-byte instant (ms since the epoch, any value), then the six values
// as UTF-8 (invalid bytes included), separated by 0x1f.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int index = take<std::int32_t>(data, size);
    const qint64 msecs = take<std::int64_t>(data, size);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs);

    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\x1f');
    PMReading values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] =
            i < static_cast<std::size_t>(parts.size()) ? QString::fromUtf8(parts[i]) : QString();
    }

    const QByteArray row = log_row_line(index, at, values);
    const QByteArray ending = log_line_ending();
    if (!row.endsWith(ending)) fail("row without its line ending", row);
    const QByteArray body = row.chopped(ending.size());
    if (body.contains('\n') || body.contains('\r')) fail("row spans more than one line", row);
    if (body.count('\t') != 8) fail("row without nine fields", row);
    if (!body.startsWith(QByteArray::number(index) + '\t')) fail("index field changed", row);
    return 0;
}
