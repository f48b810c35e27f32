#include "platform/EndingSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace wavelux {

namespace {

// The pipe's writing end for the handler; -1 while no instance watches.
volatile sig_atomic_t handlerPipe = -1;

void OnEndingSignal(int signalNumber) {
    const int saved = errno;
    const int fd = handlerPipe;
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds an arrival that the loop will read.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

} // namespace

EndingSignals::EndingSignals(QObject* parent)
    : QObject(parent) {
    int ends[2];
    if (handlerPipe >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &EndingSignals::ReadArrivals);
    handlerPipe = writeEnd_;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &previous_[i]);
        // A signal that the program was started to ignore (nohup, a
        // background job) stays ignored.
        if (previous_[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
    watching_ = true;
}

EndingSignals::~EndingSignals() {
    if (watching_) {
        for (size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        handlerPipe = -1;
    }
    notifier_.reset();
    for (const int fd : {readEnd_, writeEnd_})
        if (fd >= 0)
            ::close(fd);
}

void EndingSignals::ReadArrivals() {
    unsigned char numbers[16];
    ssize_t count;
    while ((count = ::read(readEnd_, numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            emit Arrived(numbers[i]);
}

} // namespace wavelux
