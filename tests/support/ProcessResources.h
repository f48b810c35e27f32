#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace wavelux::test {

// What this process holds now, as the kernel counts it.
struct ProcessResources {
    int descriptors = -1; // entries of /proc/self/fd
    int threads = -1;     // "Threads" of /proc/self/status
    double residentKiB = -1;
};

ProcessResources CurrentResources();
// What each open descriptor of a process (0: this one) refers to, in the order
// of their numbers: "3 socket:[123]", "4 /a/path" ...
QStringList DescriptorTargets(qint64 pid = 0);

// A process that this one started, as the kernel shows it now.
struct ChildOfOurs {
    qint64 pid = -1;
    QString name;   // the command name: the program's, once it has run one
    char state = 0; // 'Z': ended and never waited for
};
QList<ChildOfOurs> ChildrenOfOurs();
// The name of each of this process's threads, the main thread's first. A
// thread keeps the program's name unless it was given one of its own.
QStringList ThreadNames();

// A "Name:   1234 kB" figure of a /proc file, in KiB; -1 when absent.
double ProcFigureKiB(const char* path, const QByteArray& name);

// utime + stime of a /proc stat file (a process's, threads that ended
// included, or one thread's), in clock ticks; -1 when it cannot be read.
long long CpuTicks(const QString& statPath);
// How often the threads of `pid` alive now gave up or lost the processor, the
// wake-ups of an idle program; -1 when it is gone.
long long ContextSwitches(qint64 pid);
// The X server of DISPLAY: the process named in the display's lock file; -1
// when it cannot be told.
qint64 XServerPid();

} // namespace wavelux::test
