#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// The recordings of a folder: every "pm_log_YYYYMMDD_HHMMSS.txt" whose name holds a real date and
// time, with what the file system says about it. Which recording is the current one is decided
// by when it was last written, not by its name: the name is the local time of its start, and a
// clock set back (end of summer time, a corrected clock) makes a newer recording's name sort
// lower.

// Which file a path leads to: a file replaced by another (an editor's save by rename, a restored
// backup) has another identity under the same name.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct LogFileEntry {
    QString path;  // folder and name
    QString name;
    qint64 size = 0;
    qint64 modified_nsecs = 0;  // last modification, ns since the epoch
    FileIdentity identity;
};

// Whether `name` is a recording's name with a real date and time (no 31 April, no hour 24).
bool is_log_file_name(QStringView name);

class QFile;

// The identity of an open file; nothing when the system cannot tell.
std::optional<FileIdentity> open_file_identity(const QFile& file);

// What the file system says about one file; nothing when it is missing or not a regular file.
std::optional<LogFileEntry> log_file_entry(const QString& path);

// The folder's recordings in no particular order; empty when the folder is missing.
QList<LogFileEntry> list_log_files(const QString& folder);

// Whether `a` was written after `b`; the later name wins when both were written in the same
// instant.
bool written_after(const LogFileEntry& a, const LogFileEntry& b);

// The recordings, the one written to most recently first.
void sort_most_recent_first(QList<LogFileEntry>& entries);

// Whether the file starts as a log does: its header, or nothing yet (a recording just begun).
bool starts_like_a_log(const QString& path);

// The recording of `folder` written to most recently, passing over files that do not start as a
// log; nothing when there is none.
std::optional<LogFileEntry> most_recent_log_in(const QString& folder);
