#include "support/xvfb/xvfb_server.h"

#include <QStandardPaths>

bool XvfbServer::start(std::chrono::milliseconds timeout, QString* error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // Xvfb writes its display number to standard output once it accepts clients; its own
    // remarks on standard error are of no use to a test.
    *error = process_.start(
        program,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("800x700x24"), QStringLiteral("-nolisten"),
         QStringLiteral("tcp")},
        {}, SpawnedProcess::Capture::StandardOutput, SpawnedProcess::Uncaptured::Discard);
    if (!error->isEmpty()) return false;
    if (!process_.wait_for_output("\n", static_cast<int>(timeout.count()))) {
        *error = process_.running() ? QStringLiteral("Xvfb did not report a display in time")
                                    : QStringLiteral("Xvfb ended before it was ready");
        process_.stop();
        return false;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(process_.output().trimmed());
    return true;
}
