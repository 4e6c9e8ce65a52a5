#include "logfile/log_file_append.h"

#include <QFile>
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

}  // namespace

LogAppendOutcome append_log_row(const QString& path, const QByteArray& row) {
    std::lock_guard guard(log_files_mutex());
    const bool existed = QFile::exists(path);
    // Unbuffered: each write goes straight to the file, nothing waits in memory between rows.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return {false, file.errorString()};
    }
    const qint64 size_before = file.size();
    const QByteArray line = size_before == 0 ? log_header_line() + row : row;
    std::optional<QString> error = write_all(file, line);
    if (error) {
        // Back to the state before this row: a created file goes, a cut row is cut off again.
        if (existed) {
            file.resize(size_before);
            file.close();
        } else {
            file.close();
            QFile::remove(path);
        }
        return {false, error};
    }
    file.close();
    if (file.error() != QFileDevice::NoError) return {true, file.errorString()};
    return {true, std::nullopt};
}
