#include "i18n/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The project's .qm files are built into the programs (qt_add_translations).
const QString OWN_FOLDER = QStringLiteral(":/i18n");
const QString OWN_NAME = QStringLiteral("quellaris");

bool install(QCoreApplication& application, const QLocale& locale, const QString& name,
             const QString& folder) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace

void install_translations(QCoreApplication& application) {
    // No language chosen (LANG=C, as scripts and services often run): numbers keep the plain
    // form of the C locale, without group separators, as they were before there were
    // languages.
    if (QLocale().language() == QLocale::C) QLocale::setDefault(QLocale::c());
    const QLocale locale;
    install(application, locale, QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // A language without a file of ours reads the code's English, whose plural forms ("1 row",
    // "2 rows") come from the English file.
    if (!install(application, locale, OWN_NAME, OWN_FOLDER)) {
        install(application, QLocale(QLocale::English), OWN_NAME, OWN_FOLDER);
    }
}
