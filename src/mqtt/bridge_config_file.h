#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <variant>

#include "mqtt/bridge_options.h"

// A config file holds the bridge's long options, one per line, as mosquitto's own clients read
// theirs:
//
//     # the kitchen's sensor
//     --broker mqtts://broker.lan
//     --user kitchen
//     --password-file ~/.config/quellaris/mqtt.password
//
// Empty lines and lines starting with '#' are skipped; "~/" at the start of a value is the home
// folder. A password is never accepted in it (it stays in the environment or a password file).

// The options of a config file's text as arguments. `name` names the file in the error, which
// also gives the line: "mqtt.conf:3: unknown option --brokr".
std::variant<QStringList, UsageError> config_file_arguments(const QString& name,
                                                            QByteArrayView text,
                                                            const QString& home);

// `arguments` (program name first) with "--config FILE" replaced by the file's options, in its
// place; unchanged without --config.
std::variant<QStringList, UsageError> expand_config_file(const QStringList& arguments,
                                                         const QString& home);
