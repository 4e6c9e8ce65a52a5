#include "tray/tray_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "quellaris_version.h"

namespace {

struct Usage {
    Q_DECLARE_TR_FUNCTIONS(Usage)
};

QString help_text() {
    return Usage::tr(
        "Usage: quellaris-tray [OPTION]... [FOLDER | FILE]\n"
        "Show the air quality of the recording the Quellaris monitor writes as a coloured AQI in "
        "the system tray, and tell the desktop when the air turns bad, gets better again, peaks "
        "briefly, or the recording stops.\n"
        "\n"
        "FOLDER (default: the folder last chosen, else ~/Desktop) is watched for the newest\n"
        "recording pm_log_*.txt; a FILE is followed alone.\n"
        "\n"
        "  --correction FILE  correct the figures with a profile saved by quellaris-viewer\n"
        "                     (--save-correction); it is remembered for the next start\n"
        "  -h, --help         show this help and exit\n"
        "  -v, --version      show the version and exit\n"
        "\n"
        "The menu chooses from which category on to be told (Moderate, Unhealthy for Sensitive\n"
        "Groups, Unhealthy, or Off), short peaks, where the sensor stands, and starting at\n"
        "login; the choices are kept in ~/.config/quellaris/tray.conf. A second start shows\n"
        "the figures as a notification and exits.\n"
        "\n"
        "Exit status: 0 on success, 2 for a mistake on the command line.\n");
}

}  // namespace

TrayCommand parse_tray_arguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption correction(QStringLiteral("correction"), {}, QStringLiteral("FILE"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({correction, help, version});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), {}, QStringLiteral("[FOLDER | FILE]"));
    if (!parser.parse(arguments)) return TrayUsageError{parser.errorText()};
    if (parser.isSet(help)) return TrayShownText{help_text()};
    if (parser.isSet(version)) {
        return TrayShownText{QStringLiteral("quellaris-tray ") + QLatin1String(QUELLARIS_VERSION) +
                             QLatin1Char('\n')};
    }
    if (parser.values(correction).size() > 1) {
        return TrayUsageError{Usage::tr("--correction given more than once")};
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        return TrayUsageError{Usage::tr("more than one FOLDER or FILE given")};
    }
    TrayOptions options;
    if (!positional.isEmpty()) options.watched = positional.first();
    if (parser.isSet(correction)) {
        options.correction_file = parser.value(correction);
        if (options.correction_file.isEmpty()) {
            return TrayUsageError{Usage::tr("--correction needs a file")};
        }
    }
    return options;
}
