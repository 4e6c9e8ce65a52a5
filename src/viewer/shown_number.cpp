#include "viewer/shown_number.h"

#include <QLocale>

#include "airquality/printed_number.h"

QString shown_number(double value, int decimals) {
    return QLocale().toString(rounded(value, decimals), 'f', decimals);
}
