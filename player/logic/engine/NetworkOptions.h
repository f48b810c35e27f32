#pragma once

#include <QByteArray>
#include <QString>

namespace wavelux {

// The proxy text: "login:password@" when both are set, "address:port" when both
// are set, the two together when all four are.
QByteArray BuildProxyString(const QString& login, const QString& password, const QString& address,
                            const QString& port);

// What the buffer slider selects: the network buffer length and its label.
struct BufferChoice {
    int seconds;
    QString label;
};
BufferChoice BufferChoiceFor(double sliderValue);

} // namespace wavelux
