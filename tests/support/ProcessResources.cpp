#include "ProcessResources.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace wavelux::test {

namespace {

QByteArray ReadLink(const QString& path) {
    char target[4096];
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
        if (!line.startsWith(name + ':'))
            continue;
        const QList<QByteArray> fields = line.mid(name.size() + 1).simplified().split(' ');
        bool ok = false;
        const double value = fields.value(0).toDouble(&ok);
        return ok ? value : -1;
    }
    return -1;
}

QStringList DescriptorTargets() {
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        targets << fd + " " + QString::fromLocal8Bit(ReadLink(fds.filePath(fd)));
    return targets;
}

QStringList ThreadNames() {
    const QString main = QString::number(::getpid());
    QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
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
    r.threads = int(ProcFigureKiB("/proc/self/status", "Threads"));
    r.residentKiB = ProcFigureKiB("/proc/self/status", "VmRSS");
    return r;
}

} // namespace wavelux::test
