// A stand-in player for the single-instance test: waits for the start signal
// (a file), then takes the lock or hands over to the holder, as the player does.
//   single_instance_probe <folder> <go-file>
// Prints FIRST, or SECOND <answered>, or UNGUARDED; the first prints GOT <lParam>
// for each control message and ends on lParam 1.
#include "WaitBounds.h"
#include "platform/ControlChannel.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>

using namespace wavelux;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 64;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString go = QString::fromLocal8Bit(argv[2]);
    // Started together, the probes go on together: they look for the signal often.
    const QDeadlineTimer deadline(wavelux::test::bound::kProcessMs);
    while (!QFile::exists(go) && !deadline.hasExpired())
        QThread::usleep(500);
    QTextStream out(stdout);

    SingleInstance instance(folder);
    switch (instance.Acquire()) {
    case SingleInstance::State::AnotherRuns:
        out << "SECOND " << (SendControlMessage(instance.SocketPath(), 2) ? 1 : 0) << Qt::endl;
        return 0;
    case SingleInstance::State::Unguarded:
        out << "UNGUARDED" << Qt::endl;
        return 2;
    case SingleInstance::State::First:
        break;
    }
    ControlServer server;
    if (!server.Listen(instance.SocketPath(), instance.HoldsLock()))
        return 3;
    QObject::connect(&server, &ControlServer::ControlMessage, &app, [&](qint64 lParam) {
        out << "GOT " << lParam << Qt::endl;
        if (lParam == 1)
            app.quit();
    });
    QTimer::singleShot(60000, &app, [&] { app.exit(4); });
    out << "FIRST" << Qt::endl;
    return app.exec();
}
