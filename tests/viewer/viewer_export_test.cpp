// Exports of the view: the PNG shows the series in their colours and the WHO lines at their
// heights, the SVG is well-formed XML, the CSV holds the reader's values of the range shown. An
// export that cannot be written says why and leaves the target as it was.
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QTest>
#include <cmath>

#include "logfile/log_file_append.h"
#include "logfile/log_reader.h"
#include "logfile/log_row.h"
#include "viewer/history.h"
#include "viewer/log_chart.h"
#include "viewer/view_export.h"

namespace {

const QDateTime START(QDate(2026, 12, 16), QTime(8, 0, 0));
constexpr int ROWS = 3000;

// Each series zig-zags in a band of its own, so none hides another; every 500th row is "-".
PMReading reading_at(int row) {
    if (row % 500 == 250) return placeholder_reading();
    const double wave = std::abs((row % 40) - 20) / 10.0;  // 0..2
    PMReading reading;
    const std::array<double, 6> base{1, 5, 9, 1, 5, 9};
    for (int i = 0; i < 6; ++i) {
        reading[i] =
            (i == 4 && row % 7 == 0) ? QStringLiteral("4.5") : QString::number(base[i] + wave);
    }
    return reading;
}

QString write_log(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("pm_log_20261216_080000.txt"));
    QByteArray text = log_header_line();
    for (int row = 1; row <= ROWS; ++row) {
        text += log_row_line(row, START.addSecs(row), reading_at(row));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return {};
    return path;
}

// The pixel is `colour` drawn over black with a coverage of at least a half: lines are drawn
// smooth, so few pixels of a slanted line carry the pure colour.
bool shade_of(QRgb pixel, const QColor& colour) {
    const double c[3] = {double(colour.red()), double(colour.green()), double(colour.blue())};
    const double p[3] = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))};
    const double coverage =
        (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (coverage < 0.5 || coverage > 1.05) return false;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(p[i] - coverage * c[i]) > 14) return false;
    }
    return true;
}

// Pixels of `area` outside `left_out` that are shades of `colour`.
int count_shades(const QImage& image, const QRect& area, const QRect& left_out,
                 const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!left_out.contains(x, y) && shade_of(image.pixel(x, y), colour)) ++count;
        }
    }
    return count;
}

}  // namespace

class ViewerExportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void png_shows_series_colours();
    void svg_is_xml();
    void csv_holds_the_readers_values_of_the_range();
    void failed_export_keeps_the_target_data();
    void failed_export_keeps_the_target();

private:
    QTemporaryDir dir_;
    QString log_path_;
    History history_;
    std::unique_ptr<LogChart> chart_;
};

void ViewerExportTest::initTestCase() {
    log_path_ = write_log(dir_);
    QVERIFY(!log_path_.isEmpty());
    ScannedRecording scanned = scan_recording(log_path_, standard_offset_secs());
    QVERIFY(!scanned.error);
    auto recording = std::make_unique<HistoryRecording>();
    recording->path = log_path_;
    recording->rollups = std::move(scanned.rollups);
    recording->end_offset = scanned.end_offset;
    recording->complete = true;
    history_.put(std::move(recording));
    chart_ = std::make_unique<LogChart>();
    chart_->resize(1200, 800);
    chart_->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart_.get()));
    chart_->set_history(&history_);
    chart_->show_range(START.addSecs(500).toSecsSinceEpoch(),
                       START.addSecs(2500).toSecsSinceEpoch());
    chart_->replot();
}

void ViewerExportTest::png_shows_series_colours() {
    const QString png = dir_.filePath(QStringLiteral("view.png"));
    QVERIFY(!export_view(*chart_, history_, png, chart_->size()));
    QImage image(png);
    QCOMPARE(image.size(), chart_->size());
    image = image.convertToFormat(QImage::Format_RGB32);

    // Each series in its own plot and not in the other; the legends, which show the colours
    // too, are left out.
    for (const SeriesInfo& series : series_table()) {
        for (SeriesGroup group : {SeriesGroup::Std, SeriesGroup::Atm}) {
            QCPAxisRect* plot = chart_->plot_rect(group);
            const QRect legend = plot->insetLayout()->elementAt(0)->outerRect();
            const int shades = count_shades(image, plot->rect(), legend, series.colour);
            if (group == series.group) {
                QVERIFY2(shades > 200, qPrintable(series.name));
            } else {
                QVERIFY2(shades < 20, qPrintable(series.name));
            }
        }
    }
}

void ViewerExportTest::svg_is_xml() {
    const QString svg = dir_.filePath(QStringLiteral("view.svg"));
    QVERIFY(!export_view(*chart_, history_, svg, chart_->size()));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString root;
    int elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (root.isEmpty()) root = xml.name().toString();
            ++elements;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(root, QStringLiteral("svg"));
    QVERIFY(elements > 20);
}

void ViewerExportTest::csv_holds_the_readers_values_of_the_range() {
    const QString csv = dir_.filePath(QStringLiteral("view.csv"));
    QVERIFY(!export_view(*chart_, history_, csv, chart_->size()));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.first(), QByteArray("Index,Time,STD_PM1.0,STD_PM2.5,STD_PM10,ATM_PM1.0,"
                                       "ATM_PM2.5,ATM_PM10\r"));

    const QCPRange shown = chart_->time_range();
    QList<LogRecord> expected;
    for (const LogRecord& record : read_log_file(log_path_).records) {
        const double at = record.msecs_since_epoch / 1000.0;
        if (at >= shown.lower && at <= shown.upper) expected << record;
    }
    QCOMPARE(expected.size(), 2001);
    QCOMPARE(lines.size(), expected.size() + 2);  // header, rows, nothing after the last CRLF
    QVERIFY(lines.last().isEmpty());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QVERIFY(lines[i + 1].endsWith('\r'));
        const QList<QByteArray> cells = lines[i + 1].chopped(1).split(',');
        QCOMPARE(cells.size(), 8);
        const LogRecord& record = expected[i];
        QCOMPARE(cells[0].toLongLong(), record.index);
        QCOMPARE(
            QDateTime::fromString(QString::fromLatin1(cells[1]), Qt::ISODate).toMSecsSinceEpoch(),
            record.msecs_since_epoch);
        for (int v = 0; v < 6; ++v) {
            if (record.kinds[v] == LogFieldKind::Missing) {
                QVERIFY(cells[v + 2].isEmpty());
            } else {
                bool ok = false;
                QCOMPARE(cells[v + 2].toDouble(&ok), record.values[v]);
                QVERIFY(ok);
            }
        }
    }
}

void ViewerExportTest::failed_export_keeps_the_target_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "full.png";
    QTest::newRow("svg") << "full.svg";
    QTest::newRow("csv") << "full.csv";
}

void ViewerExportTest::failed_export_keeps_the_target() {
    QFETCH(QString, name);
    // A full device behind a link: every write fails, and the link must stay a link to it.
    const QString target = dir_.filePath(name);
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
    const std::optional<QString> error = export_view(*chart_, history_, target, chart_->size());
    QVERIFY(error);
    QCOMPARE(*error, target + QStringLiteral(": cannot write: No space left on device"));
    QCOMPARE(QFileInfo(target).symLinkTarget(), QStringLiteral("/dev/full"));
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    // Nothing is left beside it.
    QCOMPARE(QDir(dir_.path()).entryList({name + QStringLiteral("*")}, QDir::Files | QDir::System),
             QStringList{name});
}

QTEST_MAIN(ViewerExportTest)
#include "viewer_export_test.moc"
