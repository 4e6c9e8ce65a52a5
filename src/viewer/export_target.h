#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <optional>

// The file an export writes: a temporary file beside the target, which replaces the target only
// once it is complete, so a failed export leaves the old file as it was. A target that is not a
// regular file (a device, a pipe, behind a link or not) has no content to keep and cannot be
// replaced: it is written directly.
class ExportTarget {
public:
    explicit ExportTarget(const QString& path);
    ExportTarget(const ExportTarget&) = delete;
    ExportTarget& operator=(const ExportTarget&) = delete;

    // The device to write to, or null when it cannot be opened (see error()).
    QIODevice* open();
    // Makes the written content the target's. nullopt on success; otherwise why not, in words
    // that start with the path. Nothing of a failed export stays behind.
    std::optional<QString> commit();
    // Gives up: the target stays as it was.
    void cancel();
    // Why open() failed, starting with the path.
    QString error() const;

private:
    QString path_;
    bool direct_;
    QSaveFile save_;
    QFile file_;
};

// Writes all of `bytes`, going on after a short write so that a failure reports its cause (a
// short write has none). nullopt on success, otherwise the system's words.
std::optional<QString> write_all(QIODevice& device, QByteArrayView bytes);

// "PATH: reason", the form of every export error.
QString export_error(const QString& path, const QString& reason);
