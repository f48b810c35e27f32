#include "windows/settings/FBudChan.h"

#include "logic/lists/SortAlphabet.h"
#include "windows/Forms.h"
#include "windows/common/FreeOffThread.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/settings/ChooserBox.h"
#include "windows/settings/FConfig.h"

#include <QLabel>
#include <QListWidget>
#include <cmath>

namespace wavelux {

TBudilnikchan::TBudilnikchan()
    : BorderlessWindow("Budilnikchan", nullptr, Qt::WindowStaysOnTopHint | Qt::Tool) {
    Forms::Budilnikchan = this;
    resize(275, 297);
    ListBox1 = new QListWidget(this);
    Place(ListBox1, "ListBox1", rect());
    SetLook(ListBox1, "itemchanbud");
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every entry is one line of the same style: the list is laid out from
    // the first, in batches, so a large catalogue does not hold the window.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setLayoutMode(QListView::Batched);
    ListBox1->setBatchSize(2000);
    connect(ListBox1, &QListWidget::itemClicked, this, &TBudilnikchan::DoClickchan);
    Timer1.setInterval(1);
    Timer2.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TBudilnikchan::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TBudilnikchan::Timer2Timer);
    FormCreate();
}

TBudilnikchan::~TBudilnikchan() {
    if (Forms::Budilnikchan == this)
        Forms::Budilnikchan = nullptr;
}

void TBudilnikchan::FormCreate() {
    // Stays on top through its window flags; the first list follows the
    // start-up catalogue.
    Timer2.start();
}

void TBudilnikchan::popup() {
    const TConfig* config = Forms::Config;
    if (!config)
        return;
    const QWidget* box = config->cbbchannel;
    const QWidget* page = config->panPalner;
    move(config->x() + int(std::lround(box->x() + page->x())),
         config->y() + int(std::lround(box->height() + box->y() + page->y() + 1)));
    show();
    raise();
    activateWindow();
    PopupActive = true;
    hadForeground_ = false;
    Timer1.start();
}

void TBudilnikchan::Close() {
    PopupActive = false;
    Timer1.stop();
    hide();
}

void TBudilnikchan::Timer1Timer() {
    if (!PopupActive) {
        Close();
        return;
    }
    // The window manager gives the foreground a moment after showing; only
    // losing it once held closes the chooser.
    if (isActiveWindow())
        hadForeground_ = true;
    else if (hadForeground_)
        PopupActive = false;
}

void TBudilnikchan::Timer2Timer() {
    if (!Forms::Main || Forms::Main->CatalogueThreadHandle != 0)
        return;
    Timer2.stop();
    addbudchan();
}

void TBudilnikchan::delbudchan() {
    Forget();
    Step();
}

void TBudilnikchan::Forget() {
    FreeOffThread(std::move(BudChannels));
    BudChannels.clear();
    listed_.clear();
    filling_.clear();
    stale_ = ListBox1->count();
    ListBox1->setUpdatesEnabled(false);
}

void TBudilnikchan::addbudchan() {
    Forget(); // the list is emptied by the steps below, before the new entries come
    const std::vector<FChannels>& rows = Forms::Main->c_channels;
    if (rows.empty())
        return Step();
    BudChannels.reserve(rows.size());
    for (const FChannels& row : rows)
        BudChannels.push_back({row.data.id, row.data.name, row.data.med});
    listed_ = AlphabetOrder(int(BudChannels.size()),
                            [this](int i) { return QStringView(BudChannels[size_t(i)].name); });
    filling_.reserve(qsizetype(listed_.size()));
    for (int index : listed_)
        filling_.append(BudChannels[size_t(index)].name);
    ListBox1->setUpdatesEnabled(false);
    // A small list is complete at once; a large one starts at the next turn,
    // this one having made its entries.
    if (stale_ + filling_.size() <= kSlice)
        Step();
    else
        StepSoon();
}

// The list changes a slice at a time, one slice per turn of the event loop
// (the old entries go, then the new ones come), so that a catalogue of a
// hundred thousand stations never holds the window; it is shown again once
// it is complete. Each slice goes in or out at once: an entry added alone, or
// given data once in the list, costs the list a pass over those before it.
void TBudilnikchan::Step() {
    qsizetype budget = kSlice;
    while (budget > 0 && (stale_ > 0 || !filling_.isEmpty())) {
        if (stale_ > 0) {
            const int gone = int(std::min<qsizetype>(budget, stale_));
            ListBox1->model()->removeRows(stale_ - gone, gone);
            stale_ -= gone;
            budget -= gone;
        } else {
            const qsizetype added = std::min(budget, filling_.size());
            ListBox1->addItems(filling_.first(added));
            filling_.remove(0, added);
            budget -= added;
        }
    }
    if (stale_ > 0 || !filling_.isEmpty())
        return StepSoon();
    filling_.squeeze();
    ListBox1->setUpdatesEnabled(true);
    if (!BudChannels.empty())
        ShowAlarmStation();
}

void TBudilnikchan::StepSoon() {
    if (stepPending_)
        return;
    stepPending_ = true;
    QTimer::singleShot(0, this, [this] {
        stepPending_ = false;
        Step();
    });
}

void TBudilnikchan::ShowAlarmStation() {
    TConfig* config = Forms::Config;
    if (!config)
        return;
    const int row = config->AlarmStationRow();
    if (row < 0)
        return;
    if (row == 0 && config->AlarmStationChosen &&
        (BudChannels[0].name != config->AlarmStationName ||
         BudChannels[0].med != config->AlarmStationMed))
        config->AlarmStationChosen = false; // gone: the first station it is
    config->AlarmChannelId = BudChannels[size_t(row)].id;
    config->lactioncommand->setText(BudChannels[size_t(row)].name);
}

void TBudilnikchan::DoClickchan(QListWidgetItem* item) {
    TConfig* config = Forms::Config;
    if (!item || !config)
        return;
    const int row = ListBox1->row(item) - stale_;
    if (row < 0 || size_t(row) >= listed_.size())
        return;
    const BudChannel& entry = BudChannels[size_t(listed_[size_t(row)])];
    config->lactioncommand->setText(entry.name);
    config->AlarmChannelId = entry.id;
    config->AlarmStationName = entry.name;
    config->AlarmStationMed = entry.med;
    config->AlarmStationChosen = true;
    Close();
}

} // namespace wavelux
