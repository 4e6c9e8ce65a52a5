#include "colocation/reference_time.h"

#include <QDateTime>
#include <cstdlib>

std::optional<QTimeZone> zone_from_name(const QString& name) {
    const QString text = name.trimmed();
    if (text.compare(u"UTC", Qt::CaseInsensitive) == 0 || text == u"Z") {
        return QTimeZone::utc();
    }
    QString offset = text;
    for (const QStringView prefix : {u"UTC", u"GMT"}) {
        if (offset.startsWith(prefix, Qt::CaseInsensitive)) offset.remove(0, prefix.size());
    }
    if (offset.startsWith(u'+') || offset.startsWith(u'-')) {
        QString digits = offset.mid(1);
        const bool colon = digits.contains(u':');
        digits.remove(u':');
        bool ok = false;
        const int value = digits.toInt(&ok);
        // "1" and "01" are hours; "0100" and "01:00" hours and minutes.
        const bool hours_only = !colon && digits.size() <= 2;
        if (!ok || value < 0 || (!hours_only && digits.size() != 4)) return std::nullopt;
        const int hours = hours_only ? value : value / 100;
        const int minutes = hours_only ? 0 : value % 100;
        if (hours > 14 || minutes >= 60) return std::nullopt;
        const int sign = offset.startsWith(u'-') ? -1 : 1;
        return QTimeZone(sign * (hours * 3600 + minutes * 60));
    }
    const QTimeZone zone(text.toUtf8());
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

QString offset_name(int offset_secs) {
    const int minutes = std::abs(offset_secs) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(QChar(offset_secs < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

std::optional<ReadStamp> parse_stamp(const QString& text, const QTimeZone& zone) {
    ReadStamp stamp;
    QString iso = text.trimmed();
    // 16.12.2026 [13:00] → 2026-12-16[T13:00]
    if (iso.size() >= 10 && iso[2] == u'.' && iso[5] == u'.') {
        iso = iso.mid(6, 4) + u'-' + iso.mid(3, 2) + u'-' + iso.left(2) + iso.mid(10);
    }
    if (iso.size() > 10 && iso[10] == u' ') iso[10] = u'T';
    int extra_days = 0;
    if (iso.size() >= 16 && iso[10] == u'T' && iso.mid(11, 5) == u"24:00") {
        iso.replace(11, 2, QStringLiteral("00"));
        extra_days = 1;
        stamp.hour_24 = true;
    }
    QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (!day.isValid()) return std::nullopt;
        at = QDateTime(day, QTime(0, 0), zone);
    } else if (at.timeSpec() == Qt::LocalTime) {
        at = QDateTime(at.date(), at.time(), zone);
        stamp.local_clock = true;
    }
    if (!at.isValid()) return std::nullopt;
    stamp.msecs = at.addDays(extra_days).toMSecsSinceEpoch();
    return stamp;
}
