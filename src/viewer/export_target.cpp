#include "viewer/export_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString export_error(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

std::optional<QString> write_all(QIODevice& device, QByteArrayView bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0) return device.errorString();
        done += written;
    }
    return std::nullopt;
}

ExportTarget::ExportTarget(const QString& path)
    : path_(path),
      // QFileInfo looks through links: a link to a device is a device.
      direct_(QFileInfo(path).exists() && !QFileInfo(path).isFile() && !QFileInfo(path).isDir()),
      save_(path),
      file_(path) {}

QIODevice* ExportTarget::open() {
    if (direct_) {
        // Unbuffered, so a failing write fails at once and says why.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return nullptr;
        return &file_;
    }
    // Unbuffered: a write that fails is known to QSaveFile at once, which then refuses to
    // commit; a failure while flushing a buffer at commit would go unseen.
    if (!save_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return nullptr;
    return &save_;
}

QString ExportTarget::error() const {
    return export_error(path_, QCoreApplication::translate("Export", "cannot write: %1")
                                   .arg(direct_ ? file_.errorString() : save_.errorString()));
}

std::optional<QString> ExportTarget::commit() {
    if (direct_) {
        const bool written = file_.error() == QFileDevice::NoError;
        const QString reason = file_.errorString();
        file_.close();
        if (written) return std::nullopt;
        return export_error(path_,
                            QCoreApplication::translate("Export", "cannot write: %1").arg(reason));
    }
    // QSaveFile remembers a failed write and then refuses to commit.
    const bool failed_write = save_.error() != QFileDevice::NoError;
    const QString reason = save_.errorString();
    if (failed_write) {
        save_.cancelWriting();
        save_.commit();
        return export_error(path_,
                            QCoreApplication::translate("Export", "cannot write: %1").arg(reason));
    }
    if (!save_.commit()) return error();
    return std::nullopt;
}

void ExportTarget::cancel() {
    if (direct_) {
        file_.close();
        return;
    }
    if (save_.isOpen()) {
        save_.cancelWriting();
        save_.commit();
    }
}
