#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/pc_monitor_app.h"

namespace {

struct StatusLook {
    const char* state;
    const char* background;  // bar and message background
    const char* text_colour;
    bool record_enabled;
    const char* record_background;
};

constexpr StatusLook STATUS_LOOKS[] = {
    {"CONNECTED", "#042008", "#97E0A0", true, "#084110"},
    {"SCANNING", "#1C1A02", "#F4D03F", false, "#333333"},
    {"FAILED", "#2D0404", "#FF3B30", false, "#333333"},
};

}  // namespace

void PCMonitorApp::_update_status_network_bar(const QString& state, const QString& text) {
    const StatusLook* look = nullptr;
    for (const StatusLook& candidate : STATUS_LOOKS) {
        if (state == QLatin1String(candidate.state)) look = &candidate;
    }
    if (!look) return;

    // Posted even from the UI thread, so a look set by a button command lands after the command
    // and every look lands in the order it was asked for.
    post_to_ui([this, look] {
        status_bar->setStyleSheet(
            QStringLiteral("QFrame#status_bar { background-color: %1; }").arg(look->background));
    });
    post_to_ui([this, look, text] {
        const bool changed = lbl_status->text() != text;
        lbl_status->setText(text);
        // Screen readers announce an alert at once, a label's new text only when asked for it.
        if (changed) {
            QAccessibleEvent alert(lbl_status, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
        lbl_status->setStyleSheet(
            QStringLiteral("QLabel#lbl_status { color: %1; background-color: %2; "
                           "font-family: Arial; font-size: 10pt; font-weight: bold; "
                           "padding-left: 15px; padding-right: 15px; }")
                .arg(look->text_colour, look->background));
    });
    post_to_ui([this, look] {
        btn_record->setEnabled(look->record_enabled);
        record_button_background = QLatin1String(look->record_background);
        _apply_record_button_look();
    });
}

void PCMonitorApp::_apply_record_button_look() {
    btn_record->setStyleSheet(
        QStringLiteral("QPushButton#btn_record { color: #FFFFFF; background-color: %1; "
                       "border: 1px solid #5A5A5A; font-family: Arial; font-size: 12pt; "
                       "font-weight: bold; padding: 4px 40px; }"
                       "QPushButton#btn_record:enabled:hover, QPushButton#btn_record:pressed "
                       "{ background-color: %2; }"
                       "QPushButton#btn_record:disabled { color: #8C8C8C; }")
            .arg(record_button_background, record_button_active_background));
}
