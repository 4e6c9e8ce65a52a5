// Writes the hicolor theme icons of a program from its Windows icon file, so that the menu icon and
// the window icon always show the same picture.
//
//   quellaris-icon-export ICON.ico OUTDIR NAME SIZE...
//
// Writes OUTDIR/<SIZE>x<SIZE>/apps/NAME.png for each SIZE. Exit status: 0 done, 2 bad arguments or
// an unreadable icon, 1 a file that cannot be written.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "icon_sizes.h"

namespace {

int fail(int status, const QString& line) {
    std::fprintf(stderr, "quellaris-icon-export: %s\n", qPrintable(line));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return fail(2, QStringLiteral("usage: quellaris-icon-export ICON.ico OUTDIR NAME SIZE..."));

    QList<int> sizes;
    for (const QString& arg : args.mid(3)) {
        const std::optional<int> size = parse_icon_size(arg);
        if (!size) return fail(2, QStringLiteral("not an icon size: %1").arg(arg));
        sizes.append(*size);
    }

    QImageReader reader(args[0]);
    QList<QImage> images;
    for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
        images.append(image);
        if (!reader.jumpToNextImage()) break;
    }
    if (images.isEmpty()) return fail(2, args[0] + QStringLiteral(": ") + reader.errorString());

    const QDir out(args[1]);
    for (const int size : sizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path =
            out.filePath(folder + QLatin1Char('/') + args[2] + QStringLiteral(".png"));
        if (!out.mkpath(folder) || !icon_at_size(images, size).save(path, "PNG")) {
            return fail(1, QStringLiteral("cannot write %1").arg(path));
        }
    }
    return 0;
}
