#include "support/program_run.h"

#include "support/spawned_process.h"

ProgramRun run_program(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) {
    // The child's environment as changes to this process's own: what `environment` lacks goes.
    QStringList changes = environment.toStringList();
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        if (!environment.contains(name)) changes.append(name);
    }
    SpawnedProcess process;
    ProgramRun run;
    if (!process.start(program, arguments, changes, SpawnedProcess::Capture::Both).isEmpty()) {
        return run;
    }
    if (!process.wait_for_exit(120000)) return run;
    if (process.exited_normally()) run.exit_code = process.exit_code();
    run.out = process.output();
    run.err = process.errors();
    return run;
}

ProgramRun run_headless(const QString& program, const QStringList& arguments,
                        const QString& cache_home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache_home);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return run_program(program, arguments, environment);
}
