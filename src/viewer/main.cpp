#include <QGuiApplication>
#include <QString>

#include "quellaris_version.h"
#include "viewer/viewer_app.h"

int main(int argc, char** argv) {
    // Lets the desktop match the window to its menu entry and icon (on Wayland, the app ID).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELLARIS_DESKTOP_ID));
    return viewer_main(argc, argv, QStringLiteral(QUELLARIS_VERSION));
}
