#include "logfile/log_messages.h"

#include <QCoreApplication>
#include <QDir>

// The viewer shows these in the user's language; programs that install no translations print
// them as written.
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
    return about(path, QCoreApplication::translate("LogMessages", "no such file"));
}

QString log_folder_message(const QString& path) {
    return about(path, QCoreApplication::translate("LogMessages", "a folder, not a log file"));
}

QString log_unreadable_message(const QString& path, const QString& system_error) {
    return about(path,
                 QCoreApplication::translate("LogMessages", "cannot read: %1").arg(system_error));
}

QString log_empty_message(const QString& path) {
    return about(path, QCoreApplication::translate("LogMessages", "the file is empty"));
}

QString log_not_a_log_message(const QString& path, QByteArrayView file_start) {
    return about(
        path,
        looks_binary(file_start)
            ? QCoreApplication::translate("LogMessages", "not a measurement log (binary data)")
            : QCoreApplication::translate("LogMessages",
                                          "not a measurement log (the first line is not the "
                                          "log header)"));
}
