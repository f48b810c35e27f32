#include "windows/settings/FBudChan.h"

#include "logic/lists/SortAlphabet.h"
#include "windows/Forms.h"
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
    ListBox1->setUpdatesEnabled(false);
    ListBox1->clear();
    ListBox1->setUpdatesEnabled(true);
    BudChannels.clear();
}

void TBudilnikchan::addbudchan() {
    delbudchan();
    const std::vector<FChannels>& rows = Forms::Main->c_channels;
    if (rows.empty())
        return;
    BudChannels.reserve(rows.size());
    for (const FChannels& row : rows)
        BudChannels.push_back({row.data.id, row.data.name, row.data.med});
    const std::vector<int> order = AlphabetOrder(int(BudChannels.size()), [this](int i) {
        return QStringView(BudChannels[size_t(i)].name);
    });
    ListBox1->setUpdatesEnabled(false);
    for (int index : order) {
        auto* item = new QListWidgetItem(BudChannels[size_t(index)].name, ListBox1);
        item->setData(Qt::UserRole, index);
    }
    ListBox1->setUpdatesEnabled(true);
    ShowAlarmStation();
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
    const BudChannel& entry = BudChannels[size_t(item->data(Qt::UserRole).toInt())];
    config->lactioncommand->setText(entry.name);
    config->AlarmChannelId = entry.id;
    config->AlarmStationName = entry.name;
    config->AlarmStationMed = entry.med;
    config->AlarmStationChosen = true;
    Close();
}

} // namespace wavelux
