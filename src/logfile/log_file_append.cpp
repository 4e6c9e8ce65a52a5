#include "logfile/log_file_append.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <mutex>

#include "logfile/log_row.h"

namespace {

// Two recordings started within one second share a file; their workers append one at a time so
// both cannot find the file empty and each write a header.
std::mutex& log_files_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Writes all of `bytes`, going on after a short write so that the failing call reports why.
std::optional<QString> write_all(QFile& file, const QByteArray& bytes) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0) return file.errorString();
        written += step;
    }
    return std::nullopt;
}

// A file whose last row was cut short (a cut-back that failed, a crash in the middle of a row)
// ends inside a line.
bool ends_inside_a_line(QFile& file, qint64 size) {
    char last = '\n';
    return size > 0 && file.seek(size - 1) && file.read(&last, 1) == 1 && last != '\n';
}

// Back to the state before a failed row: a created file goes, a cut row is cut off again. The
// error when that fails: the row's bytes then stay in the file.
std::optional<QString> restore(QFile& file, bool existed, qint64 size_before) {
    if (!existed) {
        file.close();
        if (file.remove()) return std::nullopt;
        return file.errorString();
    }
    const bool cut = file.resize(size_before);
    const QString error = file.errorString();
    file.close();
    if (cut) return std::nullopt;
    return error;
}

// The row is on the disk before the pass counts it: a laptop whose battery dies overnight keeps
// every row it has reported written, not only those the page cache happened to flush.
std::optional<QString> sync_to_disk(QFile& file) {
    if (::fdatasync(file.handle()) == 0) return std::nullopt;
    return qt_error_string(errno);
}

}  // namespace

LogAppendOutcome append_log_row(const QString& path, const QByteArray& row) {
    std::lock_guard guard(log_files_mutex());
    const bool existed = QFile::exists(path);
    // Unbuffered: each write goes straight to the file, nothing waits in memory between rows.
    // Opened for reading too, to see how the file ends.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        return {false, file.errorString(), std::nullopt};
    }
    const qint64 size_before = file.size();
    QByteArray line = size_before == 0 ? log_header_line() + row : row;
    // Every row starts on a line of its own, also after a row that could not be cut off.
    if (ends_inside_a_line(file, size_before)) line.prepend(log_line_ending());
    if (std::optional<QString> error = write_all(file, line)) {
        return {false, error, restore(file, existed, size_before)};
    }
    std::optional<QString> error = sync_to_disk(file);
    file.close();
    if (!error && file.error() != QFileDevice::NoError) error = file.errorString();
    return {true, error, std::nullopt};
}
