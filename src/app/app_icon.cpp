#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QWidget>

#include "app/pc_monitor_app.h"

void PCMonitorApp::_setup_application_icon() {
    const QString icon_path =
        QDir(services.program_location->directory()).filePath(QStringLiteral("app_icon.ico"));
    if (!QFileInfo::exists(icon_path)) return;  // the toolkit's default icon stays

    // QIcon accepts any path silently; the reader says why a file is not an icon.
    QImageReader reader(icon_path);
    const QImage image = reader.read();
    if (image.isNull()) {
        services.out->print_line(QStringLiteral("Icon engine error: ") + reader.errorString());
        return;
    }
    root->setWindowIcon(QIcon(icon_path));
}
