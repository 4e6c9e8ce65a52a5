#include "mqtt/bridge_config_file.h"

#include <QFile>
#include <QRegularExpression>
#include <utility>

namespace {

const QString CONFIG = QStringLiteral("--config");

UsageError line_error(const QString& name, int line, const QString& message) {
    return UsageError{QStringLiteral("%1:%2: %3").arg(name).arg(line).arg(message)};
}

}  // namespace

std::variant<QStringList, UsageError> config_file_arguments(const QString& name,
                                                            QByteArrayView text,
                                                            const QString& home) {
    QStringList arguments;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (!line.startsWith(QLatin1String("--"))) {
            return line_error(name, number,
                              QStringLiteral("expected --option VALUE, found '%1'").arg(line));
        }
        qsizetype split = line.indexOf(QLatin1Char('='));
        const qsizetype space = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        if (split < 0 || (space >= 0 && space < split)) split = space;
        const QString option = split < 0 ? line : line.left(split);
        QString value = split < 0 ? QString() : line.mid(split + 1).trimmed();
        if (names_a_password_option(option)) {
            return line_error(name, number, password_refusal());
        }
        if (option == CONFIG) {
            return line_error(name, number, QStringLiteral("--config inside a config file"));
        }
        if (!bridge_value_options().contains(option.mid(2))) {
            return line_error(name, number, QStringLiteral("unknown option %1").arg(option));
        }
        if (value.isEmpty()) {
            return line_error(name, number, QStringLiteral("%1 needs a value").arg(option));
        }
        if (value.startsWith(QLatin1String("~/"))) value = home + value.mid(1);
        arguments << option << value;
    }
    return arguments;
}

std::variant<QStringList, UsageError> expand_config_file(const QStringList& arguments,
                                                         const QString& home) {
    QStringList expanded;
    bool seen = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString path;
        if (i > 0 && argument == CONFIG) {
            if (i + 1 >= arguments.size())
                return UsageError{QStringLiteral("--config needs a FILE")};
            path = arguments[++i];
        } else if (i > 0 && argument.startsWith(CONFIG + QLatin1Char('='))) {
            path = argument.mid(CONFIG.size() + 1);
        } else {
            expanded << argument;
            continue;
        }
        if (std::exchange(seen, true)) {
            return UsageError{QStringLiteral("--config given more than once")};
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return UsageError{
                QStringLiteral("cannot read config file %1: %2").arg(path, file.errorString())};
        }
        auto options = config_file_arguments(path, file.readAll(), home);
        if (const UsageError* error = std::get_if<UsageError>(&options)) return *error;
        expanded << std::get<QStringList>(options);
    }
    return expanded;
}
