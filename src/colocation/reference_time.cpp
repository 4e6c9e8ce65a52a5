#include "colocation/reference_time.h"

#include <QDateTime>

std::optional<QTimeZone> zone_from_name(const QString& name) {
    const QString text = name.trimmed();
    if (text.compare(u"UTC", Qt::CaseInsensitive) == 0 || text == u"Z") {
        return QTimeZone::utc();
    }
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        QString digits = text.mid(1);
        digits.remove(u':');
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (!ok || (digits.size() != 2 && digits.size() != 4)) return std::nullopt;
        const int hours = digits.size() == 2 ? value : value / 100;
        const int minutes = digits.size() == 2 ? 0 : value % 100;
        if (hours > 14 || minutes >= 60) return std::nullopt;
        const int sign = text.startsWith(u'-') ? -1 : 1;
        return QTimeZone(sign * (hours * 3600 + minutes * 60));
    }
    const QTimeZone zone(text.toUtf8());
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

std::optional<qint64> parse_stamp(const QString& text, const QTimeZone& zone) {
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
    }
    QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (!day.isValid()) return std::nullopt;
        at = QDateTime(day, QTime(0, 0), zone);
    } else if (at.timeSpec() == Qt::LocalTime) {
        at = QDateTime(at.date(), at.time(), zone);
    }
    if (!at.isValid()) return std::nullopt;
    return at.addDays(extra_days).toMSecsSinceEpoch();
}
