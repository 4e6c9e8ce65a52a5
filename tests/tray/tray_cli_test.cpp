// The tray's command line (a mistake is one line on standard error and status 2), its settings
// file and starting at login as the XDG autostart rules have it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/program_run.h"
#include "tray/autostart.h"
#include "tray/tray_settings.h"

class TrayCliTest : public QObject {
    Q_OBJECT
private slots:
    void command_line_mistakes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
        QTest::newRow("two folders")
            << QStringList{"a", "b"} << "more than one FOLDER or FILE given";
        QTest::newRow("correction without a file")
            << QStringList{"--correction"} << "Missing value after '--correction'.";
        QTest::newRow("correction twice") << QStringList{"--correction", "a", "--correction", "b"}
                                          << "--correction given more than once";
        QTest::newRow("correction missing")
            << QStringList{"--correction", "/nonexistent/profile.json"}
            << "/nonexistent/profile.json";
    }
    void command_line_mistakes() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const ProgramRun run =
            run_program(QStringLiteral(QUELLARIS_TRAY_EXECUTABLE), arguments, environment);
        QCOMPARE(run.exit_code, 2);
        QVERIFY(run.out.isEmpty());
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("quellaris-tray: ") &&
                     lines.first().contains(message.toUtf8()),
                 lines.first().constData());
    }

    void settings_round_trip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quellaris/tray.conf"));
        const TraySettings defaults = load_tray_settings(path);
        QCOMPARE(defaults.alerts.notify_from, AqiCategory::UnhealthyForSensitiveGroups);
        QVERIFY(!defaults.alerts.short_peaks);
        QCOMPARE(defaults.place, SensorPlace::Indoors);

        for (const std::optional<AqiCategory>& from :
             {std::optional(AqiCategory::Moderate), std::optional(AqiCategory::Unhealthy),
              std::optional<AqiCategory>()}) {
            TraySettings chosen;
            chosen.alerts.notify_from = from;
            chosen.alerts.short_peaks = true;
            chosen.place = SensorPlace::Outdoors;
            chosen.folder = QStringLiteral("/data/recordings");
            save_tray_settings(chosen, path);
            const TraySettings read = load_tray_settings(path);
            QCOMPARE(read.alerts, chosen.alerts);
            QCOMPARE(read.place, SensorPlace::Outdoors);
            QCOMPARE(read.folder, chosen.folder);
        }
    }

    // Off writes the user's copy with Hidden=true; on removes it again.
    void start_at_login() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("autostart"));
        const QString copy = folder + QStringLiteral("/org.quellaris.Tray.desktop");
        Autostart autostart(folder);
        QVERIFY(autostart.enabled());
        QString error;
        QVERIFY(autostart.set_enabled(false, &error));
        QVERIFY(!autostart.enabled());
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nHidden=true\n"));
        file.close();
        QVERIFY(autostart.set_enabled(true, &error));
        QVERIFY(!QFile::exists(copy));
        QVERIFY(autostart.enabled());
    }
};

QTEST_GUILESS_MAIN(TrayCliTest)
#include "tray_cli_test.moc"
