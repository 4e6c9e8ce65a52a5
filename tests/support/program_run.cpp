#include "support/program_run.h"

#include <QProcess>

ProgramRun run_program(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(120000)) return run;
    if (process.exitStatus() == QProcess::NormalExit) run.exit_code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
