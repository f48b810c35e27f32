/*
 * Reads figures of this process and its children from Linux /proc for tests that check leaks and
 * idling. ProcFigureKiB parses one "Name: value" line and serves the memory, thread and
 * context-switch counts. The stat-file readers count fields after the last ')' because the command
 * name may hold blanks.
 */
#include "ProcessResources.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace wavelux::test {

namespace {

QByteArray ReadLink(const QString& path) {
    char target[4096];
    // readlink writes no terminating NUL, so its returned length bounds the text; an error or an
    // empty target gives an empty result.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

} // namespace

double ProcFigureKiB(const char* path, const QByteArray& name) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // /proc files have no size, so they are read whole rather than to atEnd().
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // The first matching line wins. Only the first number is taken and any unit is ignored, so
        // plain counts such as Threads are read too.
        if (!line.startsWith(name + ':'))
            continue;
        const QList<QByteArray> fields = line.mid(name.size() + 1).simplified().split(' ');
        bool ok = false;
        const double value = fields.value(0).toDouble(&ok);
        return ok ? value : -1;
    }
    return -1;
}

QStringList DescriptorTargets(qint64 pid) {
    const QDir fds(pid > 0 ? QStringLiteral("/proc/%1/fd").arg(pid)
                           : QStringLiteral("/proc/self/fd"));
    QStringList numbers = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Sorted as numbers, since a listing by name would put "10" before "2".
    std::sort(numbers.begin(), numbers.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QStringList targets;
    for (const QString& fd : numbers)
        targets << fd + " " + QString::fromLocal8Bit(ReadLink(fds.filePath(fd)));
    return targets;
}

QList<ChildOfOurs> ChildrenOfOurs() {
    QList<ChildOfOurs> children;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // Skips ".", ".." and the other non-process folders, as well as processes that ended since
        // the listing.
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        // After ") " the fields are the state and then the parent pid, so fields[1] selects
        // children of this process.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open < 0 || close < open || fields.size() < 2 || fields[1].toLongLong() != ::getpid())
            continue;
        children.append({pid.toLongLong(),
                         QString::fromLocal8Bit(line.mid(open + 1, close - open - 1)),
                         fields[0].isEmpty() ? char(0) : fields[0][0]});
    }
    return children;
}

long long CpuTicks(const QString& statPath) {
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = file.readAll();
    // The command name may hold blanks: fields are counted after its ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Indexes 11 and 12 after the name are stat fields 14 and 15, utime and stime.
    return fields[11].toLongLong() + fields[12].toLongLong();
}

long long ContextSwitches(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return -1;
    long long switches = 0;
    for (const QString& thread : threads) {
        const QByteArray status =
            QFile::encodeName(tasks + u'/' + thread + QStringLiteral("/status"));
        for (const char* name : {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"})
            switches += std::max(0LL, (long long)(ProcFigureKiB(status.constData(), name)));
    }
    return switches;
}

qint64 XServerPid() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.indexOf(':');
    if (colon < 0)
        return -1;
    // Example: DISPLAY ":0.0" gives "0" and so /tmp/.X0-lock, and "host:10" gives "10"; the screen
    // part after the dot is dropped.
    const QByteArray number = display.mid(colon + 1).split('.').value(0);
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(QString::fromLatin1(number)));
    if (!lock.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    // Blanks around the number are trimmed before it is parsed.
    const qint64 pid = lock.readAll().trimmed().toLongLong(&ok);
    return ok ? pid : -1;
}

QStringList ThreadNames() {
    const QString main = QString::number(::getpid());
    QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The main thread's task id equals the pid, so moving it to the front puts its name first.
    tasks.removeOne(main);
    tasks.prepend(main);
    QStringList names;
    for (const QString& task : tasks) {
        // A thread that has ended meanwhile is left out.
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll().trimmed());
    }
    return names;
}

ProcessResources CurrentResources() {
    ProcessResources r;
    // The listing's own descriptor is among the entries every time alike.
    r.descriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                            .size());
    // Threads is a plain count read through the same parser and cut to int; VmRSS is in kB.
    r.threads = int(ProcFigureKiB("/proc/self/status", "Threads"));
    r.residentKiB = ProcFigureKiB("/proc/self/status", "VmRSS");
    return r;
}

} // namespace wavelux::test
