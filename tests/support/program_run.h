#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a program run to its end printed, and how it ended.
struct ProgramRun {
    int exit_code = -1;  // -1: it crashed or did not end within two minutes
    QByteArray out;
    QByteArray err;
};

ProgramRun run_program(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Runs a program as it runs without a window: no display and no platform asked for, so it chooses
// its own, with its rollup cache in `cache_home`.
ProgramRun run_headless(const QString& program, const QStringList& arguments,
                        const QString& cache_home);
