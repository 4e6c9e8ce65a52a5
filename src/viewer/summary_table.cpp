#include "viewer/summary_table.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

#include "airquality/shown_text.h"

namespace {
enum Column { NAME, MIN, MEAN, MAX, COLUMN_COUNT };
const QString NONE = QStringLiteral("–");
}  // namespace

QString summary_number(const SeriesSummary& summary, double value) {
    return summary.count == 0 ? NONE : shown_concentration(value);
}

SummaryTable::SummaryTable(QWidget* parent) : QTableWidget(SERIES_COUNT, COLUMN_COUNT, parent) {
    setHorizontalHeaderLabels({tr("Series"), tr("Min"), tr("Mean"), tr("Max")});
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Reached by Tab and left by Tab; the arrows move between the cells and Space toggles a
    // series' check box.
    setTabKeyNavigation(false);
    setAccessibleName(tr("Series: min, mean and max over the range shown"));
    for (const SeriesInfo& series : series_table()) {
        // The series' line as the charts draw it: its colour and its dash.
        QPixmap swatch(16, 12);
        swatch.fill(Qt::transparent);
        QPainter painter(&swatch);
        painter.setPen(series_pen(series, 2));
        painter.drawLine(QPointF(0, 6), QPointF(16, 6));
        painter.end();
        auto* name = new QTableWidgetItem(QIcon(swatch), series.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Checked);
        setItem(series.column, NAME, name);
        for (int column = MIN; column < COLUMN_COUNT; ++column) {
            auto* cell = new QTableWidgetItem(NONE);
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(series.column, column, cell);
        }
    }
    // All six rows always show: no scrolling inside the table.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resizeRowsToContents();
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth();
    for (int row = 0; row < SERIES_COUNT; ++row) height += rowHeight(row);
    setFixedHeight(height);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setCurrentCell(0, NAME);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* changed) {
        if (changed->column() == NAME) {
            emit series_toggled(changed->row(), changed->checkState() == Qt::Checked);
        }
    });
}

void SummaryTable::show_summaries(const std::array<SeriesSummary, SERIES_COUNT>& summaries) {
    for (int row = 0; row < SERIES_COUNT; ++row) {
        const SeriesSummary& summary = summaries[row];
        item(row, MIN)->setText(summary_number(summary, summary.min));
        item(row, MEAN)->setText(summary_number(summary, summary.mean));
        item(row, MAX)->setText(summary_number(summary, summary.max));
    }
}

bool SummaryTable::series_checked(int column) const {
    return item(column, NAME)->checkState() == Qt::Checked;
}
