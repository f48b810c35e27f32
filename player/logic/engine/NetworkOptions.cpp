/*
 * Turns the proxy settings into one UTF-8 text, and the buffer slider's position into a network
 * buffer length with its label.
 */
#include "logic/engine/NetworkOptions.h"

#include "logic/Rounding.h"

namespace wavelux {

QByteArray BuildProxyString(const QString& login, const QString& password, const QString& address,
                            const QString& port) {
    const bool credentials = !login.isEmpty() && !password.isEmpty();
    const bool server = !address.isEmpty() && !port.isEmpty();
    QString text;
    if (credentials)
        text = login + u':' + password + u'@';
    if (server)
        text = (credentials ? text : QString()) + address + u':' + port;
    return text.toUtf8();
}

BufferChoice BufferChoiceFor(double sliderValue) {
    static const BufferChoice kChoices[] = {{5, QStringLiteral("05")},
                                            {15, QStringLiteral("15")},
                                            {30, QStringLiteral("30")},
                                            {45, QStringLiteral("45")},
                                            {64, QStringLiteral("64")}};
    // The slider value is rounded to a step from 1 to 5, with step 3 giving 30 seconds; a step
    // outside that range falls back to 5 seconds.
    const double step = RoundHalfEven(sliderValue);
    if (step >= 1 && step <= 5)
        return kChoices[int(step) - 1];
    return kChoices[0];
}

} // namespace wavelux
