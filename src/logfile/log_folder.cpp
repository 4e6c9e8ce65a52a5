/*
 * Finds the recordings in a folder and picks the current one. A listing is narrowed by name
 * pattern, then by the strict name check, then by a stat of each file, which supplies the size,
 * time and identity. Sorting puts the latest write first, and file contents are opened only after
 * that, in that order, until one starts like a log. The functions share no state, so each call
 * sees the disk afresh.
 */
#include "logfile/log_folder.h"

#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>

#include "logfile/log_reader.h"

namespace {

constexpr qint64 NSECS_PER_SEC = 1'000'000'000;

// The value of the decimal digits of `text`, or -1 when one of them is not a digit.
int digits_value(QStringView text) {
    int value = 0;
    for (const QChar character : text) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9')) return -1;
        value = value * 10 + (character.unicode() - '0');
    }
    return value;
}

}  // namespace

// The fixed length of 26 makes the positions below valid: date at 7 to 14, underscore at 15, time
// at 16 to 21, suffix from 22.
bool is_log_file_name(QStringView name) {
    // pm_log_YYYYMMDD_HHMMSS.txt
    static constexpr QStringView PREFIX = u"pm_log_";
    static constexpr QStringView SUFFIX = u".txt";
    if (name.size() != 26 || !name.startsWith(PREFIX) || !name.endsWith(SUFFIX) ||
        name[15] != QLatin1Char('_')) {
        return false;
    }
    const int year = digits_value(name.mid(7, 4));
    const int month = digits_value(name.mid(11, 2));
    const int day = digits_value(name.mid(13, 2));
    const int hour = digits_value(name.mid(16, 2));
    const int minute = digits_value(name.mid(18, 2));
    const int second = digits_value(name.mid(20, 2));
    // A field with a non-digit arrives as -1 and fails its range or date check here, so it needs
    // no test of its own.
    return year > 0 && QDate::isValid(year, month, day) && hour >= 0 && hour <= 23 && minute >= 0 &&
           minute <= 59 && second >= 0 && second <= 59;
}

std::optional<FileIdentity> open_file_identity(const QFile& file) {
    struct stat status = {};
    // Asks the open descriptor, not the path, so the answer stays with this file even if another
    // has since taken its name.
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0) return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

std::optional<LogFileEntry> log_file_entry(const QString& path) {
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    LogFileEntry entry;
    entry.path = path;
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path as the name.
    entry.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    entry.size = status.st_size;
    entry.modified_nsecs =
        qint64(status.st_mtim.tv_sec) * NSECS_PER_SEC + qint64(status.st_mtim.tv_nsec);
    entry.identity = {quint64(status.st_dev), quint64(status.st_ino)};
    return entry;
}

QList<LogFileEntry> list_log_files(const QString& folder) {
    QList<LogFileEntry> entries;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("pm_log_*.txt")}, QDir::Files);
    for (const QString& name : names) {
        if (!is_log_file_name(name)) continue;
        // A file removed between the listing and its look is left out.
        if (std::optional<LogFileEntry> entry = log_file_entry(dir.filePath(name))) {
            entries.append(*entry);
        }
    }
    return entries;
}

bool written_after(const LogFileEntry& a, const LogFileEntry& b) {
    if (a.modified_nsecs != b.modified_nsecs) return a.modified_nsecs > b.modified_nsecs;
    // Equal entries compare false both ways, as std::sort requires.
    return a.name > b.name;
}

void sort_most_recent_first(QList<LogFileEntry>& entries) {
    std::sort(entries.begin(), entries.end(), written_after);
}

bool starts_like_a_log(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray start = file.read(512);
    const qsizetype line_end = start.indexOf('\n');
    // No line feed yet: the header may be half written, so a beginning of it is enough.
    if (line_end < 0) return could_be_log_header(start);
    return is_log_header(QByteArrayView(start).first(line_end));
}

std::optional<LogFileEntry> most_recent_log_in(const QString& folder) {
    QList<LogFileEntry> entries = list_log_files(folder);
    sort_most_recent_first(entries);
    for (const LogFileEntry& entry : entries) {
        if (starts_like_a_log(entry.path)) return entry;
    }
    return std::nullopt;
}
