#pragma once

#include <QMainWindow>
#include <QTimer>

class LogChart;
class LogViewModel;
class QAction;
class QLabel;
class QProgressBar;
class QThread;
class SummaryTable;

// The viewer's window: the charts of one log with their summary beside them, a status line, and
// the ways to open a log (menu, dropping a file).
class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(QWidget* parent = nullptr);
    ~ViewerWindow() override;

    void open_log(const QString& path);
    // A message in the window where the charts would be, e.g. that there is no log to show.
    void show_message(const QString& text);

    LogViewModel* model() const { return model_; }
    LogChart* chart() const { return chart_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_actions();
    void choose_log();
    void choose_export();
    void write_csv_in_background(const QString& path);
    void on_columns_reset();
    void on_loading_started();
    void on_failed(const QString& message);
    void update_status();
    void update_summary();

    LogViewModel* model_;
    LogChart* chart_;
    SummaryTable* summary_;
    QLabel* message_;
    QLabel* status_;
    QProgressBar* progress_;
    QAction* bands_action_ = nullptr;
    QThread* csv_writer_ = nullptr;
    // Rows arrive in bursts while a file catches up; the charts and the summary are drawn again
    // at most this often.
    QTimer redraw_timer_;
    QTimer summary_timer_;
};

// Where File ▸ Open starts and where the newest log is looked for: the Desktop folder the monitor
// records into.
QString desktop_folder();
