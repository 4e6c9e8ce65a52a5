#include "mqtt/bridge_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "mqtt/sensor_id.h"
#include "quellaris_version.h"

namespace {

const QString PROGRAM = QStringLiteral("quellaris-mqtt");

// Written for people and for help2man, which turns it into the manual page.
QString help_text() {
    return QStringLiteral(
        "Usage: quellaris-mqtt [--watch FOLDER | FILE] --broker URL [OPTION]...\n"
        "       quellaris-mqtt --config FILE [OPTION]...\n"
        "Publish what the Quellaris monitor records to an MQTT broker, with Home Assistant\n"
        "discovery.\n"
        "\n"
        "The program follows the pm_log_*.txt written to most recently in the watched folder\n"
        "(by default the Desktop folder of the home directory, waited for while it does not\n"
        "exist) and moves to another file as soon as the monitor writes there; given a FILE it\n"
        "follows that file only. Of rows that are already there or come in a bunch (a file\n"
        "copied in, a replaced file) only the newest is published as the current state. Each\n"
        "new row is published, retained, to quellaris/ID/state; once a minute of row time\n"
        "the air-quality figures go to quellaris/ID/air_quality, made with the last 24 hours\n"
        "of the folder's recordings, which are read back at start.\n"
        "\n"
        "Options:\n"
        "  --watch FOLDER         follow the newest recording in FOLDER (default ~/Desktop)\n"
        "  --broker URL           mqtt://host[:port] (port 1883 by default) or\n"
        "                         mqtts://host[:port] (TLS, port 8883 by default)\n"
        "  --cafile FILE          trust the CA in FILE for mqtts:// instead of the system's\n"
        "                         CA store; the server's certificate and host name are\n"
        "                         always verified\n"
        "  --user NAME            log in to the broker as NAME\n"
        "  --password-file FILE   read the password from the first line of FILE\n"
        "  --id ID                name of this sensor in topics and in Home Assistant;\n"
        "                         letters, digits, '_' and '-' (default: the host name)\n"
        "  --series std|atm       the series NowCast and AQI are made of (default atm)\n"
        "  --correction FILE      correct the figures with a profile saved by quellaris-viewer\n"
        "                         (--save-correction); its series is the one used\n"
        "  --config FILE          read options from FILE: one long option per line, such as\n"
        "                         \"--broker mqtt://broker.lan\"; '#' starts a comment and\n"
        "                         \"~/\" the home folder; no password\n"
        "  -h, --help             show this help and exit\n"
        "  -v, --version          show the version and exit\n"
        "\n"
        "Topics:\n"
        "  quellaris/ID/state          JSON: time, index, std and atm with pm1_0, pm2_5, pm10\n"
        "  quellaris/ID/air_quality    JSON: the minute's means, the hour's coverage, NowCast,\n"
        "                              AQI, 24-hour means and sensor health (uncorrected\n"
        "                              sensor values, indicative, unless --correction)\n"
        "  quellaris/ID/availability   \"online\", or \"offline\" when the bridge stops or is\n"
        "                              lost (last will)\n"
        "  homeassistant/sensor/quellaris_ID/KEY/config   discovery, one per entity\n"
        "  homeassistant/binary_sensor/quellaris_ID/problem/config   sensor health\n"
        "\n"
        "Environment:\n"
        "  QUELLARIS_MQTT_PASSWORD    the password for --user; a password is never accepted\n"
        "                             on the command line\n"
        "\n"
        "Output:\n"
        "  One line on standard output per connection change: \"connected to host:port\",\n"
        "  \"connection lost: reason\" or \"login refused\". While the broker is away only the\n"
        "  newest row is kept, and it is published after reconnecting; retries back off up\n"
        "  to 60 seconds.\n"
        "\n"
        "Exit status:\n"
        "  0 after SIGINT or SIGTERM (having published \"offline\"); 2 for bad input, with one\n"
        "  line on standard error.\n"
        "\n"
        "Examples:\n"
        "  quellaris-mqtt --broker mqtts://broker.lan --user kitchen --password-file\n"
        "  ~/.config/quellaris-mqtt.password --id kitchen\n"
        "  quellaris-mqtt --config ~/.config/quellaris/mqtt.conf\n"
        "  quellaris-mqtt --broker mqtt://127.0.0.1 ~/Desktop/pm_log_20260131_142530.txt\n");
}

}  // namespace

bool names_a_password_option(const QString& argument) {
    return argument == QLatin1String("--password") ||
           argument.startsWith(QLatin1String("--password=")) ||
           argument == QLatin1String("-password") ||
           argument.startsWith(QLatin1String("-password="));
}

QString password_refusal() {
    return QStringLiteral(
        "a password is not accepted on the command line: use QUELLARIS_MQTT_PASSWORD or "
        "--password-file");
}

QStringList bridge_value_options() {
    return {QStringLiteral("watch"), QStringLiteral("broker"),        QStringLiteral("cafile"),
            QStringLiteral("user"),  QStringLiteral("password-file"), QStringLiteral("id"),
            QStringLiteral("series"), QStringLiteral("correction")};
}

namespace {

QString read_error(const QFile& file) { return file.errorString(); }

}  // namespace

BridgeCommand parse_bridge_arguments(const QStringList& arguments,
                                     const BridgeEnvironment& environment) {
    // Refused before Qt's parser sees it, so that no message ever repeats the secret.
    for (const QString& argument : arguments.mid(1)) {
        if (names_a_password_option(argument)) {
            return UsageError{password_refusal()};
        }
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption watch(QStringLiteral("watch"), {}, QStringLiteral("FOLDER"));
    const QCommandLineOption broker(QStringLiteral("broker"), {}, QStringLiteral("URL"));
    const QCommandLineOption cafile(QStringLiteral("cafile"), {}, QStringLiteral("FILE"));
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("NAME"));
    const QCommandLineOption password_file(QStringLiteral("password-file"), {},
                                           QStringLiteral("FILE"));
    const QCommandLineOption id(QStringLiteral("id"), {}, QStringLiteral("ID"));
    const QCommandLineOption series(QStringLiteral("series"), {}, QStringLiteral("std|atm"));
    const QCommandLineOption correction(QStringLiteral("correction"), {}, QStringLiteral("FILE"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions(
        {watch, broker, cafile, user, password_file, id, series, correction, help, version});
    parser.addPositionalArgument(QStringLiteral("FILE"), {}, QStringLiteral("[FILE]"));

    if (!parser.parse(arguments)) return UsageError{parser.errorText()};
    if (parser.isSet(help)) return ShownText{help_text()};
    if (parser.isSet(version)) {
        return ShownText{PROGRAM + QLatin1Char(' ') + QLatin1String(QUELLARIS_VERSION) +
                         QLatin1Char('\n')};
    }

    for (const QCommandLineOption* single :
         {&watch, &broker, &cafile, &user, &password_file, &id, &series, &correction}) {
        if (parser.values(*single).size() > 1) {
            return UsageError{
                QStringLiteral("--%1 given more than once").arg(single->names().first())};
        }
    }

    BridgeOptions options;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return UsageError{QStringLiteral("more than one FILE given")};
    if (!files.isEmpty() && parser.isSet(watch)) {
        return UsageError{QStringLiteral("give either --watch FOLDER or FILE, not both")};
    }
    if (!files.isEmpty()) {
        options.watch_file = files.first();
    } else if (parser.isSet(watch)) {
        options.watch_folder = parser.value(watch);
        options.watch_folder_given = true;
    } else {
        options.watch_folder = QDir(environment.home).filePath(QStringLiteral("Desktop"));
    }

    if (!parser.isSet(broker)) {
        return UsageError{
            QStringLiteral("--broker URL is required (mqtt://host[:port] or mqtts://host[:port])")};
    }
    const auto address = parse_broker_url(parser.value(broker));
    if (const QString* error = std::get_if<QString>(&address)) return UsageError{*error};
    options.broker = std::get<BrokerAddress>(address);

    if (parser.isSet(cafile)) {
        if (!options.broker.tls) {
            return UsageError{QStringLiteral("--cafile applies only to an mqtts:// broker")};
        }
        options.ca_file = parser.value(cafile);
    }

    options.user = parser.value(user);
    if (parser.isSet(user) && options.user.isEmpty()) {
        return UsageError{QStringLiteral("--user needs a name")};
    }
    if (parser.isSet(password_file)) {
        if (options.user.isEmpty()) {
            return UsageError{QStringLiteral("--password-file needs --user")};
        }
        options.password_file = parser.value(password_file);
    } else if (!options.user.isEmpty()) {
        options.password = environment.password;
    }

    options.correction_file = parser.value(correction);
    if (parser.isSet(series)) {
        const std::optional<SeriesSet> set = series_set_from_name(parser.value(series));
        if (!set) {
            return UsageError{
                QStringLiteral("bad --series '%1': use std or atm").arg(parser.value(series))};
        }
        options.series = *set;
    }

    if (parser.isSet(id)) {
        options.id = parser.value(id);
        if (!is_valid_sensor_id(options.id)) {
            return UsageError{
                QStringLiteral("bad ID '%1': only letters A-Z and a-z, digits, '_' and '-' "
                               "are allowed, since the ID becomes part of topics")
                    .arg(options.id)};
        }
    } else {
        const std::optional<QString> from_host = sensor_id_from_host_name(environment.host_name);
        if (!from_host) {
            return UsageError{
                QStringLiteral("the host name gives no usable ID: give one with --id")};
        }
        options.id = *from_host;
    }
    return options;
}

std::optional<QString> check_bridge_files(BridgeOptions& options) {
    if (!options.watch_file.isEmpty()) {
        const QFileInfo file(options.watch_file);
        if (!file.exists()) {
            return QStringLiteral("watch path does not exist: %1").arg(options.watch_file);
        }
        if (file.isDir()) {
            return QStringLiteral("%1 is a folder: use --watch %1").arg(options.watch_file);
        }
    } else {
        const QFileInfo folder(options.watch_folder);
        if (!folder.exists() && options.watch_folder_given) {
            return QStringLiteral("watch path does not exist: %1").arg(options.watch_folder);
        }
        if (folder.exists() && !folder.isDir()) {
            return QStringLiteral("--watch needs a folder, %1 is a file: give it as FILE")
                .arg(options.watch_folder);
        }
    }

    if (!options.ca_file.isEmpty()) {
        QFile ca(options.ca_file);
        if (!ca.open(QIODevice::ReadOnly)) {
            return QStringLiteral("cannot read CA file %1: %2")
                .arg(options.ca_file, read_error(ca));
        }
    }

    if (!options.correction_file.isEmpty()) {
        auto loaded = load_correction(options.correction_file);
        if (auto* error = std::get_if<QString>(&loaded)) return *error;
        options.correction = std::get<CorrectionProfile>(loaded);
        options.series = options.correction->series;  // the series it was learned for
    }

    if (!options.password_file.isEmpty()) {
        QFile file(options.password_file);
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("cannot read password file %1: %2")
                .arg(options.password_file, read_error(file));
        }
        QByteArray first_line = file.readLine();
        while (first_line.endsWith('\n') || first_line.endsWith('\r')) first_line.chop(1);
        options.password = QString::fromUtf8(first_line);
    }
    return std::nullopt;
}
