#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

#include "app/pc_monitor_app.h"

void PCMonitorApp::_setup_application_icon() {
    const QString icon_path =
        QDir(services.program_location->directory()).filePath(QStringLiteral("app_icon.ico"));
    if (!QFileInfo::exists(icon_path)) return;  // the toolkit's default icon stays

    // QIcon accepts any path silently, so the icon is built from what the image reader gets out
    // of the file (every size it holds); the reader also says why a file is not an icon.
    QImageReader reader(icon_path);
    QIcon icon;
    do {
        const QImage image = reader.read();
        if (image.isNull()) break;
        icon.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    if (icon.isNull()) {
        services.out->print_line(QStringLiteral("Icon engine error: ") + reader.errorString());
        return;
    }
    root->setWindowIcon(icon);
}
