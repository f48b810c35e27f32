/*
 * Starts an Xvfb server on the first display number from 500 upward that has no lock file in /tmp,
 * with TCP listening off. It waits until the display's socket exists before pointing DISPLAY at
 * it. ok() is true only when the socket appeared and the process was still running. The destructor
 * terminates the server, kills it if it does not finish in time, then waits once more.
 */
#include "BareXServer.h"

#include "WaitBounds.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace wavelux::test {

BareXServer::BareXServer() {
    int display = 500;
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
        ++display;
    const QString name = QStringLiteral(":%1").arg(display);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QStringLiteral("Xvfb"), {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1280x1024x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(bound::kProcessMs))
        return;
    // The server listens once its socket is there.
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
    QElapsedTimer waited;
    waited.start();
    // The wait also ends if the process exits, so a server that dies at start costs no full bound.
    while (!QFile::exists(socket) && waited.elapsed() < bound::kProcessMs &&
           server_.state() == QProcess::Running)
        QThread::msleep(20);
    // The socket is checked again because the loop may have ended on the time bound rather than on
    // the socket appearing.
    ok_ = QFile::exists(socket) && server_.state() == QProcess::Running;
    if (ok_)
        qputenv("DISPLAY", name.toLatin1());
}

BareXServer::~BareXServer() {
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    if (!server_.waitForFinished(bound::kProcessMs))
        server_.kill();
    server_.waitForFinished(bound::kProcessMs);
}

} // namespace wavelux::test
