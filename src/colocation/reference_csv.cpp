#include "colocation/reference_csv.h"

#include <QRegularExpression>
#include <cmath>

QChar detect_separator(QStringView header) {
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : header) {
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u',') ++commas;
        if (c == u';') ++semicolons;
        if (c == u'\t') ++tabs;
    }
    if (tabs > commas && tabs >= semicolons) return u'\t';
    if (semicolons > commas) return u';';
    return u',';
}

QStringList split_csv_line(QStringView line, QChar separator) {
    QStringList fields;
    QString field;
    bool quoted = false;
    bool was_quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            was_quoted = true;
        } else if (c == separator) {
            fields.append(was_quoted ? field : field.trimmed());
            field.clear();
            was_quoted = false;
        } else {
            field += c;
        }
    }
    fields.append(was_quoted ? field : field.trimmed());
    return fields;
}

QString normalized_header(QStringView header) {
    QString name;
    for (const QChar c : header) {
        if (c == u'(' || c == u'[') break;
        if (c.isLetterOrNumber()) name += c.toLower();
    }
    return name;
}

std::optional<QString> header_units(QStringView header) {
    const qsizetype open = header.indexOf(QRegularExpression(QStringLiteral("[\\[(]")));
    if (open < 0) return std::nullopt;
    qsizetype close = header.indexOf(header[open] == u'(' ? u')' : u']', open);
    if (close < 0) close = header.size();
    return header.mid(open + 1, close - open - 1).trimmed().toString();
}

bool is_microgram_units(QStringView units) {
    QString plain;
    for (const QChar c : units) {
        if (c.isSpace() || c == u'^') continue;
        if (c == QChar(0x00B5) || c == QChar(0x03BC)) {
            plain += u'u';
        } else if (c == QChar(0x00B3)) {
            plain += u'3';
        } else {
            plain += c.toLower();
        }
    }
    return plain == u"ug/m3" || plain == u"ugm-3" || plain == u"ug/m³";
}

Cell parse_cell(QStringView text, QChar separator) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    bool ok = false;
    double value = 0;
    if (separator != u',' && trimmed.contains(u',') && !trimmed.contains(u'.')) {
        value = trimmed.toString().replace(u',', u'.').toDouble(&ok);
    } else {
        value = trimmed.toDouble(&ok);
    }
    if (!ok || !std::isfinite(value)) return {CellKind::NotNumber, 0};
    return {CellKind::Number, value};
}

bool is_sentinel(double value) {
    for (double nines = 99; nines < 1e7; nines = nines * 10 + 9) {
        if (value == -nines) return true;
    }
    return false;
}
