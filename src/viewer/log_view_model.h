#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "viewer/background_load.h"
#include "viewer/log_columns.h"

class LogFollower;

// The log being viewed: read whole on a worker thread, then followed as the monitor appends to
// it. A file that shrinks is read again from its start.
class LogViewModel : public QObject {
    Q_OBJECT
public:
    explicit LogViewModel(QObject* parent = nullptr);
    ~LogViewModel() override;

    void open(const QString& path);
    void close();

    QString path() const { return path_; }
    const LogColumns& columns() const { return columns_; }
    qint64 skipped_rows() const { return skipped_rows_; }
    bool loading() const { return load_->running(); }

signals:
    void loading_started();
    void progress(int percent);
    // All rows were replaced (a file was read); the view starts over.
    void columns_reset();
    // Rows were added at the end (or, after a clock change, within).
    void rows_added();
    void skipped_rows_changed(qint64 skipped);
    // The file could not be read; the rows shown so far stay.
    void failed(const QString& message);

private:
    void on_loaded(const std::shared_ptr<LoadedLog>& loaded);
    void on_rows(const QList<LogRecord>& rows);
    void add_skipped(qint64 count);
    void stop_following();

    BackgroundLoad* load_;
    LogFollower* follower_ = nullptr;
    QString path_;
    LogColumns columns_;
    qint64 skipped_rows_ = 0;
};
