// Runs a child process to its end, for tests that start themselves again under a limit: what it
// said and how it ended, or "did not end" once the time given has passed (the child is killed).
#pragma once

#include <QProcess>
#include <QString>

struct Outcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out, err;
};

inline Outcome runToEnd(QProcess& p, int timeoutMs) {
    p.start();
    Outcome o;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        o.err = QStringLiteral("did not end");
        return o;
    }
    o.status = p.exitStatus();
    o.code = p.exitCode();
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}
