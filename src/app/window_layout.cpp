#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "app/pc_monitor_app.h"

// Margins in the style sheets below are empty space outside a widget's border (the parent's black
// shows through); padding is space inside it. Fonts are set in the style sheets too, since a
// style sheet would override a font set in code.
namespace {

QString font_css(const char* family, int points, bool bold) {
    return QStringLiteral("font-family: %1; font-size: %2pt; font-weight: %3;")
        .arg(QLatin1String(family))
        .arg(points)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const QString& css,
                   Qt::Alignment alignment = Qt::AlignCenter) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(alignment);
    // A style sheet margin counts as a frame for QLabel, which would then indent left-aligned
    // text by half an "x" on top of the margin.
    label->setIndent(0);
    label->setStyleSheet(QStringLiteral("QLabel#%1 { %2 }").arg(name, css));
    return label;
}

// Fixes a widget's content width at `characters` average characters of its own (style sheet)
// font; min-width in a style sheet counts the content only, so margin, border and padding add.
void set_character_width(QWidget* widget, int characters) {
    widget->ensurePolished();
    const int width = QFontMetrics(widget->font()).averageCharWidth() * characters;
    widget->setStyleSheet(widget->styleSheet() +
                          QStringLiteral(" #%1 { min-width: %2px; max-width: %2px; }")
                              .arg(widget->objectName())
                              .arg(width));
}

// A row of the control area: its widgets side by side, the group centred horizontally.
QWidget* make_row(QWidget* parent, const QString& name, int top_bottom_margin) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, top_bottom_margin, 0, top_bottom_margin);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignHCenter);
    return row;
}

// Buttons take the keyboard focus by Tab only: a click does not leave a focus mark on them.
QPushButton* make_button(QWidget* parent, const QString& name, const QString& text,
                         const QString& rules) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(rules);
    return button;
}

}  // namespace

void PCMonitorApp::_init_ui_layout() {
    // Where no font of these names is installed, use the metric twins of the Windows fonts the
    // window was drawn with (Courier there is Courier New), so text keeps its size and spacing.
    QFont::insertSubstitutions(QStringLiteral("Courier"),
                               {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));

    auto* window_layout = new QVBoxLayout(root);
    window_layout->setContentsMargins(0, 0, 0, 0);
    window_layout->setSpacing(0);
    const QString black = QStringLiteral("background-color: #000000; ");

    // 1. Title band.
    auto* title_band = new QFrame(root);
    title_band->setObjectName(QStringLiteral("title_band"));
    title_band->setFixedHeight(60);
    title_band->setStyleSheet(QStringLiteral("QFrame#title_band { background-color: #084110; }"));
    auto* title_layout = new QHBoxLayout(title_band);
    title_layout->setContentsMargins(0, 0, 0, 0);
    title_layout->addWidget(
        make_label(title_band, QStringLiteral("lbl_title"),
                   QStringLiteral("PM Concentration (\u03BCg/m\u00B3)"),
                   QStringLiteral("color: #FFFFFF; background-color: #084110; ") +
                       font_css("Arial", 16, true)));
    window_layout->addWidget(title_band);

    // 2. Readout grid: rows keep their height at the top; the panel absorbs spare height below,
    // also when the elapsed-time line comes and goes.
    auto* readout = new QFrame(root);
    readout->setObjectName(QStringLiteral("readout_panel"));
    readout->setStyleSheet(QStringLiteral("QFrame#readout_panel { background-color: #000000; }"));
    auto* grid = new QGridLayout(readout);
    grid->setContentsMargins(25, 15, 25, 15);
    grid->setSpacing(0);
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    grid->setRowStretch(4, 1);

    grid->addWidget(make_label(readout, QStringLiteral("lbl_corner"), QString(),
                               black + QStringLiteral("margin: 5px 0px;")),
                    0, 0);
    const QString header_css = QStringLiteral("color: #94B299; ") + black +
                               font_css("Arial", 16, true) + QStringLiteral(" margin: 5px 0px;");
    grid->addWidget(
        make_label(readout, QStringLiteral("lbl_header_std"), QStringLiteral("STD"), header_css), 0,
        1);
    grid->addWidget(
        make_label(readout, QStringLiteral("lbl_header_atm"), QStringLiteral("ATM"), header_css), 0,
        2);

    const QString row_css = QStringLiteral("color: #FFFFFF; ") + black +
                            font_css("Arial", 14, true) + QStringLiteral(" margin: 12px 10px;");
    // The border has the cell's own colour: flat, no frame line shows.
    const auto value_css = [](const char* colour, const char* background) {
        return QStringLiteral("color: %1; background-color: %2; border: 1px solid %2; ")
                   .arg(QLatin1String(colour), QLatin1String(background)) +
               font_css("Courier", 22, true) + QStringLiteral(" margin: 5px 8px;");
    };
    const QString std_css = value_css("#97E0A0", "#152819");
    const QString atm_css = value_css("#067FEE", "#0F1F2E");
    struct ReadoutRow {
        const char* caption;
        const char* row_name;
        QLabel** std_cell;
        const char* std_name;
        QLabel** atm_cell;
        const char* atm_name;
    };
    const ReadoutRow rows[] = {
        {"PM1.0", "lbl_row_pm1", &lbl_std1, "lbl_std1", &lbl_atm1, "lbl_atm1"},
        {"PM2.5", "lbl_row_pm25", &lbl_std25, "lbl_std25", &lbl_atm25, "lbl_atm25"},
        {"PM10", "lbl_row_pm10", &lbl_std10, "lbl_std10", &lbl_atm10, "lbl_atm10"},
    };
    int grid_row = 1;
    for (const ReadoutRow& row : rows) {
        grid->addWidget(make_label(readout, QLatin1String(row.row_name), QLatin1String(row.caption),
                                   row_css, Qt::AlignLeft | Qt::AlignVCenter),
                        grid_row, 0);
        *row.std_cell =
            make_label(readout, QLatin1String(row.std_name), QStringLiteral("-"), std_css);
        *row.atm_cell =
            make_label(readout, QLatin1String(row.atm_name), QStringLiteral("-"), atm_css);
        // A screen reader cannot see the grid: each value says its row and column by name.
        (*row.std_cell)->setAccessibleName(QLatin1String(row.caption) + QStringLiteral(" STD"));
        (*row.atm_cell)->setAccessibleName(QLatin1String(row.caption) + QStringLiteral(" ATM"));
        _show_reading(*row.std_cell, QStringLiteral("-"));
        _show_reading(*row.atm_cell, QStringLiteral("-"));
        grid->addWidget(*row.std_cell, grid_row, 1);
        grid->addWidget(*row.atm_cell, grid_row, 2);
        ++grid_row;
    }
    window_layout->addWidget(readout, 1);

    // 3. Divider.
    auto* divider_row = new QWidget(root);
    divider_row->setObjectName(QStringLiteral("divider_row"));
    auto* divider_layout = new QHBoxLayout(divider_row);
    divider_layout->setContentsMargins(30, 5, 30, 5);
    auto* divider = new QFrame(divider_row);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("QFrame#divider { background-color: #18C330; }"));
    divider_layout->addWidget(divider);
    window_layout->addWidget(divider_row);

    // 4. Control area.
    auto* controls = new QFrame(root);
    controls->setObjectName(QStringLiteral("control_area"));
    controls->setStyleSheet(QStringLiteral("QFrame#control_area { background-color: #000000; }"));
    auto* control_layout = new QVBoxLayout(controls);
    control_layout->setContentsMargins(0, 10, 0, 10);
    control_layout->setSpacing(0);

    lbl_config_title = make_label(
        controls, QStringLiteral("lbl_config_title"), QStringLiteral("Record data every 1 seconds"),
        QStringLiteral("color: #B0B0B0; ") + black + font_css("Arial", 11, false));
    control_layout->addWidget(lbl_config_title, 0, Qt::AlignHCenter);

    // The arrows keep their look when pressed or under the pointer: same background, and no
    // pressed shift of the label (a flat button has none).
    const auto make_arrow = [&](QWidget* parent, const QString& name, const QString& text) {
        auto* button = make_button(
            parent, name, text,
            QStringLiteral("QPushButton#%1, QPushButton#%1:hover, QPushButton#%1:pressed { "
                           "color: #18C330; background-color: #000000; border: none; %2 "
                           "margin: 0px 15px; }")
                .arg(name, font_css("Arial", 14, false)));
        button->setFlat(true);
        return button;
    };
    QWidget* stepper_row = make_row(controls, QStringLiteral("stepper_row"), 5);
    auto* btn_decrement =
        make_arrow(stepper_row, QStringLiteral("btn_interval_down"), QStringLiteral("\u25C0"));
    lbl_interval_box =
        make_label(stepper_row, QStringLiteral("lbl_interval_box"), QStringLiteral("1 s"),
                   QStringLiteral("color: #FFFFFF; ") + black + font_css("Arial", 12, true) +
                       QStringLiteral(" border: 1px solid #18C330; margin: 5px 0px;"));
    set_character_width(lbl_interval_box, 8);
    auto* btn_increment =
        make_arrow(stepper_row, QStringLiteral("btn_interval_up"), QStringLiteral("\u25B6"));
    btn_decrement->setAccessibleName(QStringLiteral("Shorter interval"));
    btn_increment->setAccessibleName(QStringLiteral("Longer interval"));
    stepper_row->layout()->addWidget(btn_decrement);
    stepper_row->layout()->addWidget(lbl_interval_box);
    stepper_row->layout()->addWidget(btn_increment);
    control_layout->addWidget(stepper_row);

    QWidget* connect_row = make_row(controls, QStringLiteral("connect_row"), 5);
    const auto make_connect = [&](const QString& name, const QString& text,
                                  const char* background) {
        auto* button =
            make_button(connect_row, name, text,
                        QStringLiteral("QPushButton#%1 { color: #FFFFFF; background-color: %2; "
                                       "border: 1px solid #5A5A5A; %3 margin: 0px 8px; }")
                            .arg(name, QLatin1String(background), font_css("Arial", 10, true)));
        set_character_width(button, 18);
        connect_row->layout()->addWidget(button);
        return button;
    };
    btn_usb_connect = make_connect(QStringLiteral("btn_usb_connect"),
                                   QStringLiteral("CONNECT VIA USB"), "#152819");
    btn_ble_connect = make_connect(QStringLiteral("btn_ble_connect"),
                                   QStringLiteral("CONNECT VIA BLE"), "#0F1F2E");
    control_layout->addWidget(connect_row);

    QWidget* record_row = make_row(controls, QStringLiteral("record_row"), 8);
    btn_record =
        make_button(record_row, QStringLiteral("btn_record"), QStringLiteral("RECORD"), QString());
    btn_record->setEnabled(false);
    _apply_record_button_look();
    record_row->layout()->addWidget(btn_record);
    control_layout->addWidget(record_row);

    // Hidden until a recording runs; a hidden widget takes no room, so at start the control
    // area ends with the record row.
    lbl_stopwatch =
        make_label(controls, QStringLiteral("lbl_stopwatch"), QStringLiteral("Elapsed Time: 0s"),
                   QStringLiteral("color: #97E0A0; ") + black + font_css("Arial", 10, true) +
                       QStringLiteral(" margin: 5px 0px;"));
    lbl_stopwatch->hide();
    control_layout->addWidget(lbl_stopwatch, 0, Qt::AlignHCenter);
    window_layout->addWidget(controls);

    // 5. Status bar, docked below everything else; long messages are cut, never wrapped.
    status_bar = new QFrame(root);
    status_bar->setObjectName(QStringLiteral("status_bar"));
    status_bar->setFixedHeight(30);
    status_bar->setStyleSheet(QStringLiteral("QFrame#status_bar { background-color: #222222; }"));
    auto* status_layout = new QHBoxLayout(status_bar);
    status_layout->setContentsMargins(0, 0, 0, 0);
    lbl_status =
        make_label(status_bar, QStringLiteral("lbl_status"),
                   QStringLiteral("System Idle. Please choose a connection protocol above."),
                   QStringLiteral("color: #CCCCCC; background-color: #222222; ") +
                       font_css("Arial", 10, true) +
                       QStringLiteral(" padding-left: 15px; padding-right: 15px;"),
                   Qt::AlignLeft | Qt::AlignVCenter);
    // The message's length must not widen the window's minimum size.
    lbl_status->setMinimumWidth(1);
    status_layout->addWidget(lbl_status);
    window_layout->addWidget(status_bar);

    connect(btn_decrement, &QPushButton::clicked, this, [this] { _decrement_interval(); });
    connect(btn_increment, &QPushButton::clicked, this, [this] { _increment_interval(); });
    connect(btn_usb_connect, &QPushButton::clicked, this,
            [this] { _trigger_usb_connection_thread(); });
    connect(btn_ble_connect, &QPushButton::clicked, this,
            [this] { _trigger_ble_connection_thread(); });
    connect(btn_record, &QPushButton::clicked, this, [this] { _toggle_recording_state(); });
}
