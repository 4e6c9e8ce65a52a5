#pragma once

class QCoreApplication;

// Installs on `application` the translations of the user's language (QLocale(): LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG): this project's texts and Qt's own (dialogs, the command-line
// parser's errors). Any other language gets the English texts of the code with their plural
// forms; the C locale (no language chosen) writes numbers without group separators. Each
// application object needs its own call: translators go with the object they were
// installed on.
void install_translations(QCoreApplication& application);
