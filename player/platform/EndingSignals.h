#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <memory>

class QSocketNotifier;

namespace wavelux {

// The signals by which a session or a terminal asks a program to end
// (SIGTERM at logout, SIGHUP when its terminal goes, SIGINT at Ctrl+C),
// reported on the main thread as Arrived, so the program can end as its own
// close does. The handler only writes the signal's number into a pipe that
// the event loop watches; it then gives the signal back its default, so a
// second one ends a program that no longer answers. One instance at a time,
// made and destroyed on the main thread; destroying it restores what the
// signals did before.
class EndingSignals : public QObject {
    Q_OBJECT
public:
    explicit EndingSignals(QObject* parent = nullptr);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

signals:
    void Arrived(int signalNumber);

private:
    void ReadArrivals();

    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, kSignals.size()> previous_{};
    bool watching_ = false;
};

} // namespace wavelux
