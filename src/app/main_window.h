#pragma once

#include <QCloseEvent>
#include <QWidget>
#include <functional>

// The one top-level window. The window manager's close request goes to the handler that the
// entry point installs, which ends the program; the window itself never decides.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    void set_close_handler(std::function<void()> handler) { close_handler_ = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!close_handler_) {
            QWidget::closeEvent(event);
            return;
        }
        event->ignore();
        close_handler_();
    }

private:
    std::function<void()> close_handler_;
};
