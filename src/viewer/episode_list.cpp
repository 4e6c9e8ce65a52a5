#include "viewer/episode_list.h"

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "airquality/shown_text.h"

EpisodeList::EpisodeList(QWidget* parent)
    : QWidget(parent),
      threshold_(new QDoubleSpinBox),
      table_(new QTreeWidget),
      note_(new QLabel(uncorrected_note_shown())) {
    threshold_->setRange(0, 1000);
    threshold_->setDecimals(1);
    threshold_->setSingleStep(5);
    threshold_->setValue(DEFAULT_EPISODE_THRESHOLD);
    threshold_->setSuffix(QStringLiteral(" µg/m³"));
    threshold_->setToolTip(
        tr("An episode is a run of 10-minute PM2.5 means at or above this level, each judged once "
           "at least 75 % of it was measured and it has ended; 35.5 µg/m³ starts EPA's "
           "\"Unhealthy for Sensitive Groups\""));
    // Two-line headers, the unit below the name, keep the columns as narrow as their numbers:
    // all of them fit beside the charts without scrolling sideways.
    table_->setHeaderLabels({tr("Start"), tr("Length\nmin"), tr("Peak\nµg/m³"), tr("Mean\nµg/m³"),
                             tr("Exposure\nµg/m³·h")});
    table_->headerItem()->setToolTip(2, tr("The highest 1-minute PM2.5 mean"));
    table_->headerItem()->setToolTip(3, tr("The PM2.5 mean over the measured time"));
    table_->headerItem()->setToolTip(4, tr("PM2.5 concentration × measured time"));
    table_->setAccessibleName(tr("Episodes"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->header()->setStretchLastSection(false);
    fit_columns();
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Episodes at or above"), threshold_);
    note_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(table_, 1);
    layout->addWidget(note_);
    connect(threshold_, &QDoubleSpinBox::valueChanged, this, &EpisodeList::threshold_changed);
    // A click, or Enter on the current line, shows the episode.
    const auto choose = [this](QTreeWidgetItem* item) {
        const auto index = static_cast<std::size_t>(item->data(0, Qt::UserRole).toLongLong());
        if (index >= episodes_.size()) return;
        const Episode& episode = episodes_[index];
        // A little of the air before and after shows how it rose and fell.
        const double margin =
            std::max<qint64>(episode.end_msecs - episode.start_msecs, 600'000) / 4000.0;
        emit episode_chosen(episode.start_msecs / 1000.0 - margin,
                            episode.end_msecs / 1000.0 + margin);
    };
    connect(table_, &QTreeWidget::itemClicked, this, choose);
    connect(table_, &QTreeWidget::itemActivated, this, choose);
}

double EpisodeList::threshold() const { return threshold_->value(); }

void EpisodeList::set_note(const QString& note) { note_->setText(note); }

QString EpisodeList::note() const { return note_->text(); }

void EpisodeList::set_episodes(std::vector<Episode> episodes) {
    // Following refreshes the list every second; rebuilding an unchanged one would cost a year's
    // worth of items and lose the reader's scroll position.
    if (episodes == episodes_) return;
    episodes_ = std::move(episodes);
    table_->clear();
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = episodes_.size(); i-- > 0;) {
        const Episode& episode = episodes_[i];
        auto* item = new QTreeWidgetItem(
            {shown_date_time(QDateTime::fromMSecsSinceEpoch(episode.start_msecs)),
             QLocale().toString(episode.minutes()), shown_concentration(episode.peak),
             shown_concentration(episode.mean), shown_concentration(episode.exposure)});
        item->setData(0, Qt::UserRole, static_cast<qlonglong>(i));
        for (int column = 1; column < 5; ++column) item->setTextAlignment(column, Qt::AlignRight);
        items << item;
    }
    table_->addTopLevelItems(items);
    fit_columns();
}

void EpisodeList::fit_columns() {
    // However large the desktop's font or the numbers, the list asks for room for every column
    // whole, so the panel beside the charts never scrolls it sideways.
    table_->header()->resizeSections(QHeaderView::ResizeToContents);
    table_->setMinimumWidth(table_->header()->length() + 2 * table_->frameWidth() +
                            table_->verticalScrollBar()->sizeHint().width());
}
