/*
 * Starts the program with the given arguments, waits for its end and collects exit code and
 * output.
 */
#include "cli_run.h"

#include <QProcess>
#include <QStringList>

CRun RunHalvo(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    QProcess process;
    process.start(QStringLiteral(HALVO_CLI), list);
    CRun run;
    // A program that could not be started also returns here, with exitCode still -1.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}
