#include "logfile/log_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray HEADER =
    "Index\tDate\tTime\tSTD_PM1.0\tSTD_PM2.5\tSTD_PM10\tATM_PM1.0\tATM_PM2.5\tATM_PM10\n";
const QByteArray ROW = "1\t2026-10-25\t02:30:00\t1\t2\t3\t4\t5\t6\n";

// One file of a folder: its name, its bytes, and how many minutes before now it was written.
struct FolderFile {
    QString name;
    QByteArray bytes;
    int minutes_ago = 0;
};

void write_file(const QString& path, const QByteArray& bytes, const QDateTime& modified) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace

Q_DECLARE_METATYPE(QList<FolderFile>)

class LogFolderTest : public QObject {
    Q_OBJECT
private slots:
    void log_names_need_a_real_date_and_time_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("is_log");
        QTest::newRow("ordinary") << "pm_log_20261216_083015.txt" << true;
        QTest::newRow("leap day") << "pm_log_20240229_000000.txt" << true;
        QTest::newRow("last second of a day") << "pm_log_20261231_235959.txt" << true;
        QTest::newRow("impossible date") << "pm_log_99999999_999999.txt" << false;
        QTest::newRow("31 April") << "pm_log_20260431_120000.txt" << false;
        QTest::newRow("29 February of a common year") << "pm_log_20250229_120000.txt" << false;
        QTest::newRow("month 0") << "pm_log_20260015_120000.txt" << false;
        QTest::newRow("hour 24") << "pm_log_20261216_240000.txt" << false;
        QTest::newRow("minute 60") << "pm_log_20261216_126000.txt" << false;
        QTest::newRow("second 60") << "pm_log_20261216_120060.txt" << false;
        QTest::newRow("year 0") << "pm_log_00001216_120000.txt" << false;
        QTest::newRow("letters") << "pm_log_2026121a_120000.txt" << false;
        QTest::newRow("no separator") << "pm_log_20261216-120000.txt" << false;
        QTest::newRow("other suffix") << "pm_log_20261216_120000.csv" << false;
        QTest::newRow("backup") << "pm_log_20261216_120000.txt.bak" << false;
        QTest::newRow("word") << "pm_log_newest.txt" << false;
    }

    void log_names_need_a_real_date_and_time() {
        QFETCH(QString, name);
        QFETCH(bool, is_log);
        QCOMPARE(is_log_file_name(name), is_log);
    }

    void most_recently_written_recording_is_chosen_data() {
        QTest::addColumn<QList<FolderFile>>("files");
        QTest::addColumn<QString>("chosen");  // empty: none
        const QByteArray log = HEADER + ROW;
        QTest::newRow("empty folder") << QList<FolderFile>{} << QString();
        QTest::newRow("older name on a newer file (clocks went back)")
            << QList<FolderFile>{{"pm_log_20261025_025000.txt", log, 60},
                                 {"pm_log_20261025_021000.txt", log, 0}}
            << "pm_log_20261025_021000.txt";
        QTest::newRow("impossible date, written last")
            << QList<FolderFile>{{"pm_log_20261216_080000.txt", log, 5},
                                 {"pm_log_99999999_999999.txt", log, 0}}
            << "pm_log_20261216_080000.txt";
        QTest::newRow("newest file is no log")
            << QList<FolderFile>{{"pm_log_20261216_080000.txt", log, 5},
                                 {"pm_log_20261216_090000.txt",
                                  "\x7f"
                                  "ELF\x02\x01",
                                  0}}
            << "pm_log_20261216_080000.txt";
        QTest::newRow("newest file is text without the header")
            << QList<FolderFile>{{"pm_log_20261216_080000.txt", log, 5},
                                 {"pm_log_20261216_090000.txt", "shopping list\n", 0}}
            << "pm_log_20261216_080000.txt";
        QTest::newRow("a recording just begun is empty")
            << QList<FolderFile>{{"pm_log_20261216_080000.txt", log, 5},
                                 {"pm_log_20261216_090000.txt", "", 0}}
            << "pm_log_20261216_090000.txt";
        QTest::newRow("header still being written")
            << QList<FolderFile>{{"pm_log_20261216_080000.txt", log, 5},
                                 {"pm_log_20261216_090000.txt", HEADER.left(20), 0}}
            << "pm_log_20261216_090000.txt";
        QTest::newRow("same instant: the later name")
            << QList<FolderFile>{{"pm_log_20261216_090000.txt", log, 3},
                                 {"pm_log_20261216_080000.txt", log, 3}}
            << "pm_log_20261216_090000.txt";
        QTest::newRow("other names are not recordings")
            << QList<FolderFile>{{"pm_log_20261216_080000.txt", log, 5},
                                 {"notes.txt", log, 0},
                                 {"pm_log_20261216_090000.txt.bak", log, 0}}
            << "pm_log_20261216_080000.txt";
        QTest::newRow("only non-logs")
            << QList<FolderFile>{{"pm_log_20261216_080000.txt", "a,b,c\n", 0}} << QString();
    }

    void most_recently_written_recording_is_chosen() {
        QFETCH(QList<FolderFile>, files);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QDateTime now = QDateTime::currentDateTime();
        for (const FolderFile& file : files) {
            write_file(dir.filePath(file.name), file.bytes, now.addSecs(-60 * file.minutes_ago));
        }
        // A folder with a recording's name is no recording.
        QVERIFY(QDir(dir.path()).mkdir("pm_log_20301231_000000.txt"));
        const std::optional<LogFileEntry> newest = most_recent_log_in(dir.path());
        QCOMPARE(newest ? newest->name : QString(), chosen);
        if (newest) QCOMPARE(newest->path, dir.filePath(chosen));
    }

    void missing_folder_has_no_recordings() {
        QTemporaryDir dir;
        QVERIFY(list_log_files(dir.filePath("missing")).isEmpty());
        QVERIFY(!most_recent_log_in(dir.filePath("missing")));
    }

    void listing_tells_size_time_and_identity() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pm_log_20261216_080000.txt");
        const QDateTime modified = QDateTime::currentDateTime().addSecs(-3600);
        write_file(path, HEADER + ROW, modified);
        write_file(dir.filePath("pm_log_20261216_090000.txt"), HEADER, modified);
        QList<LogFileEntry> entries = list_log_files(dir.path());
        QCOMPARE(entries.size(), 2);
        sort_most_recent_first(entries);
        const LogFileEntry first = entries[1];
        QCOMPARE(first.path, path);
        QCOMPARE(first.size, HEADER.size() + ROW.size());
        QCOMPARE(first.modified_nsecs / 1'000'000, modified.toMSecsSinceEpoch());
        QVERIFY(first.identity != entries[0].identity);

        // Replaced by rename with the same size and time: only the identity tells.
        const QString replacement = dir.filePath("replacement");
        write_file(replacement, HEADER + ROW, modified);
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(replacement, path));
        const std::optional<LogFileEntry> again = log_file_entry(path);
        QVERIFY(again);
        QCOMPARE(again->size, first.size);
        QCOMPARE(again->modified_nsecs, first.modified_nsecs);
        QVERIFY(again->identity != first.identity);
    }
};

QTEST_GUILESS_MAIN(LogFolderTest)
#include "log_folder_test.moc"
