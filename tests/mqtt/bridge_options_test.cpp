/*
 * Checks the way from command line to usable options step by step, and then the built program as a
 * whole. A config file is first expanded into plain arguments, the arguments are parsed into
 * options, a text to show or a usage error, and last the named files are checked and the password
 * read. The steps return either a result or a message, so tests first establish which one they
 * hold and then compare messages in full. Host name, home folder and password come in through a
 * fixed environment, which keeps the parsing tests independent of the machine. Tests that refuse a
 * password also make sure that it does not turn up in the message.
 */
#include "mqtt/bridge_options.h"

#include <QTemporaryDir>
#include <QTest>

#include "mqtt/bridge_config_file.h"
#include "mqtt/broker_address.h"
#include "mqtt/sensor_id.h"
#include "support/spawned_process.h"

// The bridge's command line and its files: what each input gives, and the one line each bad
// input gets.
class BridgeOptionsTest : public QObject {
    Q_OBJECT

private:
    // The values follow the field order of the struct: no password, a host name with a dot that an
    // ID may not contain, and the home folder from which the default watch folder is made.
    static BridgeEnvironment environment() {
        return {std::nullopt, QStringLiteral("kitchen-pc.lan"), QStringLiteral("/home/ada")};
    }

    // Puts the program name in front, as the parser expects a full argument list. Tests that need
    // a password or another host name pass a changed copy of the environment.
    static BridgeCommand parse(const QStringList& arguments,
                               const BridgeEnvironment& env = environment()) {
        return parse_bridge_arguments(QStringList{QStringLiteral("quellaris-mqtt")} + arguments,
                                      env);
    }

private slots:
    void broker_urls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");  // 0: refused
        QTest::addColumn<QString>("error");

        QTest::newRow("plain default port")
            << "mqtt://broker.lan" << false << "broker.lan" << 1883 << "";
        QTest::newRow("tls default port")
            << "mqtts://broker.lan" << true << "broker.lan" << 8883 << "";
        QTest::newRow("port") << "mqtt://10.0.0.2:1884" << false << "10.0.0.2" << 1884 << "";
        // Port 1 here and 65535 in the next row are the ends of the valid range; 0 and 65536
        // further down lie just outside it. The scheme is matched regardless of case.
        QTest::newRow("scheme in capitals") << "MQTTS://h:1" << true << "h" << 1 << "";
        QTest::newRow("trailing slash") << "mqtt://h:65535/" << false << "h" << 65535 << "";
        // The brackets only separate the address from the port, so the parsed host comes without
        // them.
        QTest::newRow("ipv6") << "mqtt://[::1]:1999" << false << "::1" << 1999 << "";
        QTest::newRow("port 0") << "mqtt://h:0" << false << "" << 0
                                << "port out of range in broker URL: 0 (1 to 65535)";
        QTest::newRow("port too big") << "mqtt://h:65536" << false << "" << 0
                                      << "port out of range in broker URL: 65536 (1 to 65535)";
        // Twenty digits do not fit into 64 bits. The number must still be reported as out of
        // range, with its digits as typed, and not as a malformed URL.
        QTest::newRow("port overflowing")
            << "mqtt://h:99999999999999999999" << false << "" << 0
            << "port out of range in broker URL: 99999999999999999999 (1 to 65535)";
        QTest::newRow("unknown scheme")
            << "http://h" << false << "" << 0
            << "unknown scheme 'http' in broker URL: use mqtt:// or mqtts://";
        // The placeholder takes the URL exactly as it was given.
        const QString malformed =
            "malformed broker URL '%1': expected mqtt://host[:port] or mqtts://host[:port]";
        QTest::newRow("no scheme")
            << "broker.lan" << false << "" << 0 << malformed.arg("broker.lan");
        QTest::newRow("no host") << "mqtt://:1883" << false << "" << 0
                                 << malformed.arg("mqtt://:1883");
        // A colon promises a port, so leaving it empty is an error and does not fall back to 1883.
        QTest::newRow("empty port")
            << "mqtt://h:" << false << "" << 0 << malformed.arg("mqtt://h:");
        // Only digits make a port; a number conversion that takes a leading sign would not be
        // enough of a check.
        QTest::newRow("port with sign")
            << "mqtt://h:+5" << false << "" << 0 << malformed.arg("mqtt://h:+5");
        // A lone slash after the host is accepted above, but anything behind it is not.
        QTest::newRow("path") << "mqtt://h/x" << false << "" << 0 << malformed.arg("mqtt://h/x");
        QTest::newRow("space") << "mqtt://a b" << false << "" << 0 << malformed.arg("mqtt://a b");
        QTest::newRow("unclosed ipv6")
            << "mqtt://[::1" << false << "" << 0 << malformed.arg("mqtt://[::1");
        // This message leaves out the URL, unlike the malformed ones, because quoting it would
        // print the password.
        QTest::newRow("credentials are refused and not repeated")
            << "mqtt://ada:s3cret@h" << false << "" << 0
            << "credentials in the broker URL are not accepted: use --user and "
               "QUELLARIS_MQTT_PASSWORD or --password-file";
    }

    void broker_urls() {
        QFETCH(QString, url);
        QFETCH(bool, tls);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        const auto parsed = parse_broker_url(url);
        // Port 0 marks the rows that must be refused; their `tls` and `host` columns are fillers
        // and are not compared.
        if (port == 0) {
            QVERIFY(std::holds_alternative<QString>(parsed));
            QCOMPARE(std::get<QString>(parsed), error);
            QVERIFY(!std::get<QString>(parsed).contains(QLatin1String("s3cret")));
            return;
        }
        // std::get throws when the variant holds the other type, so the type is checked first to
        // get a plain test failure.
        QVERIFY(std::holds_alternative<BrokerAddress>(parsed));
        const BrokerAddress& address = std::get<BrokerAddress>(parsed);
        QCOMPARE(address.tls, tls);
        QCOMPARE(address.host, host);
        QCOMPARE(int(address.port), port);
    }

    // The text shows the port even when the URL left it to the default, and puts the brackets back
    // around an IPv6 address. It does not show the scheme.
    void broker_display() {
        QCOMPARE(std::get<BrokerAddress>(parse_broker_url("mqtt://h")).display(),
                 QString("h:1883"));
        QCOMPARE(std::get<BrokerAddress>(parse_broker_url("mqtts://[::1]")).display(),
                 QString("[::1]:8883"));
    }

    void sensor_ids_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits _ -") << "Kitchen_2-a" << true;
        QTest::newRow("empty") << "" << false;
        // In MQTT topics a slash separates levels, and '+' and '#' are wildcards, so an ID with
        // one of them would change what a topic means.
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("plus") << "a+" << false;
        QTest::newRow("hash") << "#" << false;
        QTest::newRow("space") << "living room" << false;
        QTest::newRow("dot") << "a.b" << false;
        // A letter by Unicode but not one of A-Z or a-z, so a general test for letters would
        // wrongly let it pass.
        QTest::newRow("non-ASCII letter") << "küche" << false;
    }

    void sensor_ids() {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(is_valid_sensor_id(id), valid);
    }

    // Characters an ID may not hold are dropped and not replaced: "Büro 2" loses the "ü" and the
    // space and becomes "Bro2". When nothing is left there is no ID at all, rather than an empty
    // one.
    void ids_from_host_names() {
        QCOMPARE(sensor_id_from_host_name("kitchen-pc.lan"),
                 std::optional<QString>("kitchen-pclan"));
        QCOMPARE(sensor_id_from_host_name("Büro 2"), std::optional<QString>("Bro2"));
        QCOMPARE(sensor_id_from_host_name("..."), std::nullopt);
    }

    void good_command_lines() {
        // The shortest valid command line: folder and ID come from the environment, and everything
        // else stays unset.
        const auto defaults = parse({"--broker", "mqtt://h"});
        QVERIFY(std::holds_alternative<BridgeOptions>(defaults));
        const BridgeOptions& plain = std::get<BridgeOptions>(defaults);
        QCOMPARE(plain.watch_folder, QString("/home/ada/Desktop"));
        QVERIFY(plain.watch_file.isEmpty());
        QCOMPARE(plain.id, QString("kitchen-pclan"));
        QVERIFY(plain.user.isEmpty());
        QVERIFY(!plain.password);

        // The password can only come in through the environment here, and it is taken because
        // --user is given too.
        BridgeEnvironment with_password = environment();
        with_password.password = QStringLiteral("from-env");
        const auto full = parse({"--watch", "/data", "--broker", "mqtts://b:1", "--cafile",
                                 "/ca.pem", "--user", "ada", "--id", "office"},
                                with_password);
        QVERIFY(std::holds_alternative<BridgeOptions>(full));
        const BridgeOptions& options = std::get<BridgeOptions>(full);
        QCOMPARE(options.watch_folder, QString("/data"));
        QCOMPARE(options.ca_file, QString("/ca.pem"));
        QCOMPARE(options.user, QString("ada"));
        QCOMPARE(options.password, std::optional<QString>("from-env"));
        QCOMPARE(options.id, QString("office"));
        QVERIFY(options.broker.tls);

        // A FILE replaces the default folder. Exactly one of the two paths is filled, and that
        // tells which kind of watching is meant.
        const auto file = parse({"--broker", "mqtt://h", "/data/pm_log_x.txt"});
        QCOMPARE(std::get<BridgeOptions>(file).watch_file, QString("/data/pm_log_x.txt"));
        QVERIFY(std::get<BridgeOptions>(file).watch_folder.isEmpty());
    }

    // Both options work without --broker, which is otherwise required, and give a text to show
    // instead of options.
    void help_and_version() {
        const auto help = parse({"--help"});
        QVERIFY(std::holds_alternative<ShownText>(help));
        QVERIFY(std::get<ShownText>(help).text.startsWith("Usage: quellaris-mqtt"));
        QVERIFY(std::get<ShownText>(help).text.contains("QUELLARIS_MQTT_PASSWORD"));
        const auto version = parse({"--version"});
        QVERIFY(std::holds_alternative<ShownText>(version));
        QVERIFY(std::get<ShownText>(version).text.startsWith("quellaris-mqtt "));
    }

    void bad_command_lines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no broker")
            << QStringList{}
            << "--broker URL is required (mqtt://host[:port] or mqtts://host[:port])";
        QTest::newRow("bad url") << QStringList{"--broker", "ftp://h"}
                                 << "unknown scheme 'ftp' in broker URL: use mqtt:// or mqtts://";
        // The refusal must win although the option comes with a user and a value, and it must not
        // repeat the value. The next row does the same for the form with an equals sign.
        QTest::newRow("password option")
            << QStringList{"--broker", "mqtt://h", "--user", "a", "--password", "s3cret"}
            << "a password is not accepted on the command line: use QUELLARIS_MQTT_PASSWORD or "
               "--password-file";
        QTest::newRow("password option with =")
            << QStringList{"--broker", "mqtt://h", "--password=s3cret"}
            << "a password is not accepted on the command line: use QUELLARIS_MQTT_PASSWORD or "
               "--password-file";
        QTest::newRow("bad id")
            << QStringList{"--broker", "mqtt://h", "--id", "a/#"}
            << "bad ID 'a/#': only letters A-Z and a-z, digits, '_' and '-' are "
               "allowed, since the ID becomes part of topics";
        QTest::newRow("cafile without tls") << QStringList{"--broker", "mqtt://h", "--cafile", "x"}
                                            << "--cafile applies only to an mqtts:// broker";
        QTest::newRow("password file without user")
            << QStringList{"--broker", "mqtt://h", "--password-file", "p"}
            << "--password-file needs --user";
        QTest::newRow("watch and file") << QStringList{"--broker", "mqtt://h", "--watch", "d", "f"}
                                        << "give either --watch FOLDER or FILE, not both";
        QTest::newRow("two files")
            << QStringList{"--broker", "mqtt://h", "f", "g"} << "more than one FILE given";
        // A repeated option is an error even though the last value could simply have won.
        QTest::newRow("twice") << QStringList{"--broker", "mqtt://h", "--broker", "mqtt://g"}
                               << "--broker given more than once";
        // This message and the next follow the wording of Qt's QCommandLineParser, with capital
        // letter and full stop, unlike the bridge's own messages.
        QTest::newRow("unknown option")
            << QStringList{"--broker", "mqtt://h", "--port", "1"} << "Unknown option 'port'.";
        QTest::newRow("option without value")
            << QStringList{"--broker"} << "Missing value after '--broker'.";
    }

    void bad_command_lines() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const auto command = parse(arguments);
        QVERIFY(std::holds_alternative<UsageError>(command));
        // The whole text is compared, so any change of wording in the program has to be made here
        // as well.
        QCOMPARE(std::get<UsageError>(command).message, message);
        QVERIFY(!std::get<UsageError>(command).message.contains(QLatin1String("s3cret")));
    }

    void host_name_without_usable_characters() {
        BridgeEnvironment env = environment();
        // With no --id given, the ID would come from the host name, and dots alone leave nothing
        // to build it from. The message must name the way out.
        env.host_name = QStringLiteral("...");
        const auto command = parse({"--broker", "mqtt://h"}, env);
        QCOMPARE(std::get<UsageError>(command).message,
                 QString("the host name gives no usable ID: give one with --id"));
    }

    // Without --user the password from the environment is dropped silently, whereas
    // --password-file without --user is a usage error.
    void environment_password_only_with_a_user() {
        BridgeEnvironment env = environment();
        env.password = QStringLiteral("x");
        QVERIFY(!std::get<BridgeOptions>(parse({"--broker", "mqtt://h"}, env)).password);
    }

    // Paths are checked (and the password file read) after parsing.
    void files() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString password_path = folder.filePath("password");
        QFile password_file(password_path);
        QVERIFY(password_file.open(QIODevice::WriteOnly));
        // Only the first line counts as the password, without its line end; the space inside it is
        // kept.
        password_file.write("top secret\nsecond line\n");
        // Closing writes the bytes out; the check below opens the file by its path.
        password_file.close();
        const QString log_path = folder.filePath("pm_log_20260131_142530.txt");
        QFile log(log_path);
        // An empty file is enough, as the case that uses it only depends on the path being a file
        // and not a folder.
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();

        // The options are filled by hand, without the parser, so each check can be reached on its
        // own.
        BridgeOptions options;
        options.watch_folder = folder.path();
        options.password_file = password_path;
        options.ca_file = password_path;  // any readable file passes this check
        // The call does two things: it returns a message or nothing, and on success it puts the
        // password into the options it was given.
        QCOMPARE(check_bridge_files(options), std::nullopt);
        QCOMPARE(options.password, std::optional<QString>("top secret"));

        const QString missing = folder.filePath("missing");
        // One way to spoil good options, with the message that must follow.
        struct Case {
            const char* name;
            std::function<void(BridgeOptions&)> change;
            QString message;
        };
        // The functions hold references to the local paths, so the list must not outlive this
        // test.
        const QList<Case> cases{
            {"missing folder",
             [&](BridgeOptions& o) {
                 // The flag says that the user named the folder. Only together with it is a
                 // missing folder an error; compare the default folder at the end of this test.
                 o.watch_folder = missing;
                 o.watch_folder_given = true;
             },
             "watch path does not exist: " + missing},
            {"missing file",
             [&](BridgeOptions& o) {
                 // The folder has to be cleared, because options name either a folder or a file.
                 o.watch_folder.clear();
                 o.watch_file = missing;
             },
             "watch path does not exist: " + missing},
            {"folder given as file",
             [&](BridgeOptions& o) {
                 o.watch_folder.clear();
                 o.watch_file = folder.path();
             },
             QString("%1 is a folder: use --watch %1").arg(folder.path())},
            {"file given as folder", [&](BridgeOptions& o) { o.watch_folder = log_path; },
             QString("--watch needs a folder, %1 is a file: give it as FILE").arg(log_path)},
            {"missing CA file", [&](BridgeOptions& o) { o.ca_file = missing; },
             QString("cannot read CA file %1: No such file or directory").arg(missing)},
            {"missing password file", [&](BridgeOptions& o) { o.password_file = missing; },
             QString("cannot read password file %1: No such file or directory").arg(missing)},
        };
        // Each case starts again from options with an existing folder, so exactly one thing is
        // wrong and an earlier change cannot leak into a later case.
        for (const Case& bad : cases) {
            BridgeOptions changed;
            changed.watch_folder = folder.path();
            bad.change(changed);
            QCOMPARE(check_bridge_files(changed), std::optional<QString>(bad.message));
        }
        // The default folder may come later: the bridge waits for it.
        BridgeOptions by_default;
        by_default.watch_folder = missing;
        QCOMPARE(check_bridge_files(by_default), std::nullopt);
    }

    // Each row gives the text of a file and either the arguments it stands for or the error, which
    // names the file and the line.
    void config_file_lines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // One text for several rules: comment and blank lines vanish, spaces and a carriage return
        // around a line are cut off, "~" becomes the home folder, and "--id=kitchen" is split into
        // option and value.
        QTest::newRow("options, comments, blank lines")
            << QByteArray(
                   "# kitchen\n\n--broker mqtts://broker.lan\n  --user   kitchen  \r\n"
                   "--password-file ~/.config/quellaris/pw\n--id=kitchen\n--series std\n")
            << QStringList{"--broker",
                           "mqtts://broker.lan",
                           "--user",
                           "kitchen",
                           "--password-file",
                           "/home/ada/.config/quellaris/pw",
                           "--id",
                           "kitchen",
                           "--series",
                           "std"}
            << "";
        // The value runs to the end of the line, so a space in it needs no quotes and does not
        // start a new argument.
        QTest::newRow("a value with spaces")
            << QByteArray("--watch /home/ada/My Desktop\n")
            << QStringList{"--watch", "/home/ada/My Desktop"} << "";
        QTest::newRow("empty file") << QByteArray() << QStringList{} << "";
        QTest::newRow("unknown option") << QByteArray("--broker mqtt://h\n\n--brokr mqtt://h\n")
                                        << QStringList{} << "mqtt.conf:3: unknown option --brokr";
        QTest::newRow("no dashes") << QByteArray("broker mqtt://h\n") << QStringList{}
                                   << "mqtt.conf:1: expected --option VALUE, found 'broker "
                                      "mqtt://h'";
        QTest::newRow("no value") << QByteArray("--user\n") << QStringList{}
                                  << "mqtt.conf:1: --user needs a value";
        // Uses the shared refusal text, so the wording stays the same for file and command line.
        // The line is not quoted, as it holds the password.
        QTest::newRow("password") << QByteArray("--user u\n--password s3cret\n") << QStringList{}
                                  << "mqtt.conf:2: " + password_refusal();
        // An option that is valid on the command line is not for that reason valid in the file.
        QTest::newRow("help is no config")
            << QByteArray("--help\n") << QStringList{} << "mqtt.conf:1: unknown option --help";
        // Refusing a nested file also means that two files cannot include each other without end.
        QTest::newRow("nested") << QByteArray("--config other.conf\n") << QStringList{}
                                << "mqtt.conf:1: --config inside a config file";
    }

    void config_file_lines() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // The name serves only for the messages; the content is handed over directly, so no file
        // is needed.
        const auto result = config_file_arguments("mqtt.conf", text, "/home/ada");
        if (error.isEmpty()) {
            QCOMPARE(std::get<QStringList>(result), arguments);
        } else {
            QCOMPARE(std::get<UsageError>(result).message, error);
        }
    }

    // A config file gives what the same options on the command line give.
    void config_file_is_the_command_line() {
        QTemporaryDir folder;
        const QString config = folder.filePath("mqtt.conf");
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "--watch ~/sensor\n--broker mqtts://broker.lan:8884\n--user kitchen\n"
            "--id kitchen\n--series std\n");
        file.close();
        // The options take the place of --config and its value, while the program name stays first
        // and FILE stays last. Expanding does not judge the result: --watch together with a FILE
        // would be refused only by the parser.
        const auto expanded =
            expand_config_file({"quellaris-mqtt", "--config", config, "FILE.txt"}, "/home/ada");
        QCOMPARE(std::get<QStringList>(expanded),
                 (QStringList{"quellaris-mqtt", "--watch", "/home/ada/sensor", "--broker",
                              "mqtts://broker.lan:8884", "--user", "kitchen", "--id", "kitchen",
                              "--series", "std", "FILE.txt"}));
        BridgeEnvironment env = environment();
        env.password = "secret";
        // Uses the form with an equals sign, which must be recognised as well, and leaves out FILE
        // so that the parser accepts the list.
        const BridgeCommand from_file =
            parse_bridge_arguments(std::get<QStringList>(expand_config_file(
                                       {"quellaris-mqtt", "--config=" + config}, "/home/ada")),
                                   env);
        const BridgeCommand from_options =
            parse({"--watch", "/home/ada/sensor", "--broker", "mqtts://broker.lan:8884", "--user",
                   "kitchen", "--id", "kitchen", "--series", "std"},
                  env);
        const auto& a = std::get<BridgeOptions>(from_file);
        const auto& b = std::get<BridgeOptions>(from_options);
        QCOMPARE(a.watch_folder, b.watch_folder);
        // A folder named in the file counts as given by the user, so it must exist just as one
        // from the command line must.
        QCOMPARE(a.watch_folder_given, b.watch_folder_given);
        QCOMPARE(a.broker.display(), b.broker.display());
        // Compared separately, because the displayed address does not tell mqtt from mqtts.
        QCOMPARE(a.broker.tls, b.broker.tls);
        QCOMPARE(a.user, b.user);
        QCOMPARE(a.password, b.password);
        QCOMPARE(a.id, b.id);
        QVERIFY(a.series == SeriesSet::Std && b.series == SeriesSet::Std);

        // A config file that cannot be read is a usage error like any other and does not count as
        // an empty one.
        const auto missing = expand_config_file(
            {"quellaris-mqtt", "--config", folder.filePath("missing.conf")}, "/home/ada");
        QCOMPARE(std::get<UsageError>(missing).message, "cannot read config file " +
                                                            folder.filePath("missing.conf") +
                                                            ": No such file or directory");
    }

    // The program itself: each kind of bad input gives exit status 2 and one line on stderr.
    void program_refuses_bad_input_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        // A path in the temporary folder that this test does not create, used wherever a file or
        // folder has to be missing.
        const QString missing = QDir::temp().filePath("quellaris-mqtt-test-missing");
        QTest::newRow("malformed URL")
            << QStringList{"--broker", "mqtt//h"}
            << "malformed broker URL 'mqtt//h': expected mqtt://host[:port] or "
               "mqtts://host[:port]";
        QTest::newRow("unknown scheme")
            << QStringList{"--broker", "ws://h"}
            << "unknown scheme 'ws' in broker URL: use mqtt:// or mqtts://";
        QTest::newRow("port out of range") << QStringList{"--broker", "mqtts://h:70000"}
                                           << "port out of range in broker URL: 70000 (1 to 65535)";
        QTest::newRow("unreadable CA file")
            << QStringList{"--broker", "mqtts://h", "--cafile", missing}
            << "cannot read CA file " + missing + ": No such file or directory";
        QTest::newRow("unreadable password file")
            << QStringList{"--broker", "mqtt://h", "--user", "u", "--password-file", missing}
            << "cannot read password file " + missing + ": No such file or directory";
        QTest::newRow("bad ID")
            << QStringList{"--broker", "mqtt://h", "--id", "living room"}
            << "bad ID 'living room': only letters A-Z and a-z, digits, '_' and '-' "
               "are allowed, since the ID becomes part of topics";
        QTest::newRow("missing watch path")
            << QStringList{"--broker", "mqtt://h", "--watch", missing}
            << "watch path does not exist: " + missing;
        QTest::newRow("bad series") << QStringList{"--broker", "mqtt://h", "--series", "pm"}
                                    << "bad --series 'pm': use std or atm";
        // Written while the table is built, before the first row runs, and closed when this
        // function returns, so the program finds it complete. The bad line is the second, which
        // the expected message has to say.
        const QString config = QDir::temp().filePath("quellaris-mqtt-test-bad.conf");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) file.write("--broker mqtt://h\n--brokr mqtt://h\n");
        QTest::newRow("bad config line")
            << QStringList{"--config", config} << config + ":2: unknown option --brokr";
        QTest::newRow("password in argv")
            << QStringList{"--broker", "mqtt://h", "--password", "s3cret"}
            << "a password is not accepted on the command line: use QUELLARIS_MQTT_PASSWORD or "
               "--password-file";
    }

    // Runs the built program, so it also covers what the parsing tests cannot see: the exit status
    // and the exact output.
    void program_refuses_bad_input() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        QTemporaryDir folder;
        SpawnedProcess program;
        // An existing folder unless the case is about the folder, so that only one thing is wrong.
        if (!arguments.contains("--watch"))
            arguments = QStringList{"--watch", folder.path()} + arguments;
        // An empty string means that the program was started. Standard error is captured here
        // because that is where the message must appear.
        QCOMPARE(program.start(QUELLARIS_MQTT_EXECUTABLE, arguments, {},
                               SpawnedProcess::Capture::StandardError),
                 QString());
        QVERIFY(program.wait_for_exit(30000));
        // Checked before the exit code, since a program that crashed has no exit status of its own
        // to compare.
        QVERIFY(program.exited_normally());
        QCOMPARE(program.exit_code(), 2);
        // The whole output must be this one line with the program's name in front, so a warning or
        // a second message would fail the test too.
        QCOMPARE(QString::fromLocal8Bit(program.output()), "quellaris-mqtt: " + line + "\n");
    }

    void program_help_and_version() {
        // Asking for help or the version is no error, so the status is 0, and neither needs a
        // broker.
        for (const char* option : {"--help", "--version"}) {
            SpawnedProcess program;
            QCOMPARE(program.start(QUELLARIS_MQTT_EXECUTABLE, {option}), QString());
            QVERIFY(program.wait_for_exit(30000));
            QCOMPARE(program.exit_code(), 0);
            // The expected start fixes the major version at 1, so raising it means changing this
            // line.
            QVERIFY(program.output().startsWith(
                QByteArray(option) == "--help" ? "Usage: quellaris-mqtt" : "quellaris-mqtt 1."));
        }
    }
};

QTEST_GUILESS_MAIN(BridgeOptionsTest)
#include "bridge_options_test.moc"
