#include "logfile/log_messages.h"

#include <QDir>

namespace {

QString about(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Control bytes other than tab and line endings never occur in a text log.
bool looks_binary(QByteArrayView bytes) {
    for (const char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 && character != '\t' && character != '\r' && character != '\n') return true;
    }
    return false;
}

}  // namespace

QString log_no_such_file_message(const QString& path) {
    return about(path, QStringLiteral("no such file"));
}

QString log_folder_message(const QString& path) {
    return about(path, QStringLiteral("a folder, not a log file"));
}

QString log_unreadable_message(const QString& path, const QString& system_error) {
    return about(path, QStringLiteral("cannot read: %1").arg(system_error));
}

QString log_empty_message(const QString& path) {
    return about(path, QStringLiteral("the file is empty"));
}

QString log_not_a_log_message(const QString& path, QByteArrayView file_start) {
    return about(path, looks_binary(file_start)
                           ? QStringLiteral("not a measurement log (binary data)")
                           : QStringLiteral("not a measurement log (the first line is not the log "
                                            "header)"));
}
