#pragma once

#include <QByteArrayView>
#include <QString>

// The words a reader or follower of the log uses for what is wrong with a file, in one place so
// every program says the same. Each starts with the file's path.
QString log_no_such_file_message(const QString& path);
QString log_folder_message(const QString& path);
QString log_unreadable_message(const QString& path, const QString& system_error);
QString log_empty_message(const QString& path);
// `file_start`, the first few hundred bytes (512 will do), decides whether the file is called
// binary or only wrongly headed.
QString log_not_a_log_message(const QString& path, QByteArrayView file_start);
