#include "viewer/csv_export.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <cmath>

#include "viewer/viewer_series.h"

QString csv_field(const QString& text) {
    const bool needs_quotes =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!needs_quotes) return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

namespace {

QString csv_value(double value) {
    if (std::isnan(value)) return {};
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray csv_line(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) quoted << csv_field(field);
    return quoted.join(u',').toUtf8() + "\r\n";
}

}  // namespace

QByteArray csv_text(const LogColumns& columns, double from, double to) {
    QStringList header{QStringLiteral("Index"), QStringLiteral("Time")};
    for (const SeriesInfo& series : series_table()) header << series.log_column;
    QByteArray text = csv_line(header);

    const auto [first, last] = columns.rows_between(from, to);
    for (qsizetype row = first; row < last; ++row) {
        const auto msecs = static_cast<qint64>(std::llround(columns.seconds[row] * 1000.0));
        QStringList fields{
            QString::number(columns.indexes[row]),
            QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))};
        for (const auto& values : columns.values) fields << csv_value(values[row]);
        text += csv_line(fields);
    }
    return text;
}
