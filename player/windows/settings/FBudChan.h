#pragma once

#include "windows/common/BorderlessWindow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace wavelux {

// One entry of the alarm-station chooser: a catalogue row.
struct BudChannel {
    int id = 0;
    QString name;
    QByteArray med; // with the name, what keeps the choice across catalogues
};

// The alarm-station chooser: a list of the catalogue's stations in alphabet
// order that drops down under the settings window's station box; it stays on
// top and closes when it loses the foreground. Rebuilt on the main thread
// once no catalogue build runs. Main thread only.
class TBudilnikchan : public BorderlessWindow {
    Q_OBJECT
public:
    TBudilnikchan();
    ~TBudilnikchan() override;

    QListWidget* ListBox1 = nullptr;
    QTimer Timer1; // auto-hide, 1 ms while open
    QTimer Timer2; // waits for the catalogue, then builds the list
    bool PopupActive = false;
    std::vector<BudChannel> BudChannels;

    void FormCreate();
    void popup();
    void Close();
    void Timer1Timer();
    void Timer2Timer();
    void addbudchan();
    void delbudchan();
    void DoClickchan(QListWidgetItem* item);

private:
    // Shows the alarm station on the settings window: the one chosen when
    // the catalogue still holds it, else the first.
    void ShowAlarmStation();

    // Drops the entries; the steps take them out of the list.
    void Forget();
    void Step();
    void StepSoon();
    static constexpr qsizetype kSlice = 10000; // entries a step moves

    bool hadForeground_ = false;
    std::vector<int> listed_; // the entry of BudChannels that each new list row shows
    int stale_ = 0;           // old entries still at the top of the list
    QStringList filling_;     // the names still to go into the list
    bool stepPending_ = false;
};

} // namespace wavelux
