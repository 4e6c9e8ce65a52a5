#include "logfile/log_row.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

namespace {

// Digits and separators must not depend on the user's locale.
QString format_instant(const QDateTime& at, const char* pattern) {
    return QLocale::c().toString(at, QLatin1String(pattern));
}

QByteArray tab_separated_line(const QStringList& fields) {
    return fields.join(QLatin1Char('\t')).toUtf8() + log_line_ending();
}

}  // namespace

QByteArray log_line_ending() {
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

QString log_file_name(const QDateTime& start) {
    return QStringLiteral("pm_log_%1.txt").arg(format_instant(start, "yyyyMMdd_HHmmss"));
}

QString log_file_path(const QString& home, const QDateTime& start) {
    return QDir(home).filePath(QStringLiteral("Desktop/") + log_file_name(start));
}

QString log_field_text(const QString& value) {
    QString text = value;
    for (QChar& character : text) {
        if (character == QLatin1Char('\t') || character == QLatin1Char('\r') ||
            character == QLatin1Char('\n')) {
            character = QLatin1Char(' ');
        }
    }
    return text;
}

QByteArray log_header_line() {
    return tab_separated_line({"Index", "Date", "Time", "STD_PM1.0", "STD_PM2.5", "STD_PM10",
                               "ATM_PM1.0", "ATM_PM2.5", "ATM_PM10"});
}

QByteArray log_row_line(int index, const QDateTime& at, const PMReading& values) {
    QStringList fields{QString::number(index), format_instant(at, "yyyy-MM-dd"),
                       format_instant(at, "HH:mm:ss")};
    for (const QString& value : values) fields.append(log_field_text(value));
    return tab_separated_line(fields);
}
