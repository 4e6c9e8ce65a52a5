#include <QApplication>

#include "quellaris_version.h"
#include "viewer/viewer_app.h"

int main(int argc, char** argv) {
    // An export draws the charts into a file: it must work where there is no display.
    if (asks_for_export(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quellaris-viewer"));
    QApplication::setApplicationVersion(QStringLiteral(QUELLARIS_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Quellaris"));
    return run_viewer();
}
