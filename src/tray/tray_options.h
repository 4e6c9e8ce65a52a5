#pragma once

#include <QString>
#include <QStringList>
#include <variant>

// The command line: quellaris-tray [--correction FILE] [FOLDER | FILE].
struct TrayOptions {
    QString watched;  // a folder or a file; empty: the settings' folder, else ~/Desktop
    QString correction_file;
};

struct TrayUsageError {
    QString message;
};
struct TrayShownText {
    QString text;
};
using TrayCommand = std::variant<TrayOptions, TrayUsageError, TrayShownText>;

TrayCommand parse_tray_arguments(const QStringList& arguments);
