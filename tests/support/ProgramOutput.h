#pragma once

// What a small program of the desktop (xdotool, xprop, xwininfo) prints, for
// the tests that ask the X server through them.
#include "WaitBounds.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace wavelux::test {

// The standard output of `program` run with `arguments`, once it has ended
// or the process bound has passed; Latin-1, as these programs print.
inline QString ProgramOutput(const QString& program, const QStringList& arguments) {
    QProcess run;
    run.start(program, arguments);
    run.waitForFinished(bound::kProcessMs);
    return QString::fromLatin1(run.readAllStandardOutput());
}

} // namespace wavelux::test
