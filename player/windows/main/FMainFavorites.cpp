// The main window's favourites: the favourite copies of catalogue rows, their
// boxes, and the switch between the station list and the favourites panel.
#include "logic/LogError.h"
#include "logic/favorites/FavoritesFile.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace wavelux {

using Kind = StationListModel::Kind;

namespace {

// The file step of a favourite change, made before any row shows it: a
// failure is passed to LogError and shown, and the change is not made.
template <class Step> bool StoredFirst(QWidget* parent, const char* place, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        LogError(QString::fromUtf8(place), error);
        auto* box =
            new QMessageBox(QMessageBox::Warning, QString(), error, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
}

} // namespace

// Reads the saved favourite keys from the file under Pathapp and turns them into catalogue rows.
// Each row is added with writefiles false, so the file is not written back with keys it already
// holds.
void TMain::LoadIzb(const std::vector<StationRecord>& records) {
    Guarded("загрузка избранного", [&] {
        const QStringList keys = ReadFavoriteKeys(Pathapp);
        if (keys.isEmpty())
            return;
        // AddIzb drops ids that are out of range or already have a copy, so a row that comes back
        // twice still gets only one copy.
        for (qint32 id : FavoriteRows(keys, records))
            AddIzb(id, false);
    });
}

// A linear scan by catalogue id. It returns the index of the first copy in c_channelsizb whose
// data.id matches, or -1 when there is none.
int TMain::FavoriteCopyOf(qint32 id) const {
    for (size_t index = 0; index < c_channelsizb.size(); ++index)
        if (c_channelsizb[index].data.id == id)
            return int(index);
    return -1;
}

void TMain::AddIzb(qint32 id, bool writefiles) {
    Guarded("добавить избранное", [&] {
        // Out-of-range ids, and rows that already have a copy, are dropped without a message.
        if (id < 0 || size_t(id) >= c_channels.size() || FavoriteCopyOf(id) >= 0)
            return;
        FChannels& row = c_channels[size_t(id)];
        // The row's medium-quality address is the stored key. If storing it fails, the row, the
        // copies and both lists stay as they were.
        if (writefiles && !StoredFirst(this, "добавить избранное",
                                       [&] { StoreFavoriteKey(Pathapp, row.data.med); }))
            return;
        // The copy takes the row's data, picture and playing state. Both the copy and the row get
        // izb and izbcheck set, so both boxes show ticked.
        FChannels copy;
        copy.data = row.data;
        copy.data.izbcheck = true;
        copy.picture = row.picture;
        copy.active = row.active;
        copy.izb = true;
        row.izb = true;
        row.data.izbcheck = true;
        c_channelsizb.push_back(std::move(copy));
        // For example, entries [Favorite 0, Favorite 1, MyChannel 0] with a new copy at index 2
        // become [Favorite 0, Favorite 1, Favorite 2, MyChannel 0]. With no user station, find_if
        // gives end() and the copy is appended.
        auto entries = favoriteRows->Entries();
        // Copies stand before the user stations, in the order they were added.
        auto firstMine = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.kind == Kind::MyChannel;
        });
        entries.insert(firstMine, {Kind::Favorite, int(c_channelsizb.size()) - 1});
        favoriteRows->SetEntries(std::move(entries));
        channelRows->Refresh(Kind::Channel, id);
    });
}

void TMain::DelIzb(qint32 id, bool writefiles) {
    Guarded("удалить избранное", [&] {
        if (id < 0 || size_t(id) >= c_channels.size())
            return;
        // Removes the stored key of every copy with this id, keyed by the copy's own medium
        // address. When no copy exists nothing is removed, but the row's flags are still cleared
        // below.
        if (writefiles && !StoredFirst(this, "удалить избранное", [&] {
                for (const FChannels& copy : c_channelsizb)
                    if (copy.data.id == id)
                        RemoveFavoriteKey(Pathapp, copy.data.med);
            }))
            return;
        FChannels& row = c_channels[size_t(id)];
        // The row keeps its selection style only while it is SelectedChannel.
        row.styleselected = row.styleselected && SelectedChannel == id;
        row.data.izbcheck = false;
        row.izb = false;
        channelRows->Refresh(Kind::Channel, id);
        // The copy goes once the event that asked for it has finished.
        const quint64 serial = catalogueSerial_;
        QMetaObject::invokeMethod(
            this, [this, id, serial] { RemoveFavoriteCopy(id, serial); }, Qt::QueuedConnection);
    });
}

void TMain::RemoveFavoriteCopy(qint32 id, quint64 serial) {
    const int index = FavoriteCopyOf(id);
    // A second queued removal for the same id finds no copy and stops here.
    if (serial != catalogueSerial_ || index < 0)
        return;
    c_channelsizb.erase(c_channelsizb.begin() + index);
    // For example, with copies [A, B, C], C selected at 2 and B (index 1) erased, C moves to index
    // 1, and so does the selection.
    if (SelectedFavChannel == index)
        SelectedFavChannel = -1;
    else if (SelectedFavChannel > index)
        --SelectedFavChannel;
    // Rebuilds the entries: the removed copy's Favorite entry is dropped, higher Favorite indices
    // move down by one, and other kinds are kept. For example, [F0, F1, F2, M0] with copy 1
    // removed gives [F0, F1, M0], where the new F1 is the former F2.
    std::vector<StationListModel::Entry> entries;
    for (auto entry : favoriteRows->Entries()) {
        if (entry.kind == Kind::Favorite && entry.index == index)
            continue;
        if (entry.kind == Kind::Favorite && entry.index > index)
            --entry.index;
        entries.push_back(entry);
    }
    favoriteRows->SetEntries(std::move(entries));
}

// ToggleFavorite acts only when this flag is set, so a box needs a left mouse-down before its
// click counts.
void TMain::myMouseDown(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        FavoriteBoxClicked = true;
}

void TMain::DoIzbClick(int row) {
    Guarded("клик добавить в избранное ", [&] {
        // A negative id from FindItemParent passes through; ToggleFavorite ignores it.
        const int id = FindItemParent(lChannel, row, RowClass::FChannels);
        ToggleFavorite(id);
    });
}

void TMain::ToggleFavorite(int id) {
    if (id >= 0 && FavoriteBoxClicked) {
        // The catalogue row's izbcheck decides the direction, and the favourites file is written
        // in both cases.
        if (c_channels[size_t(id)].data.izbcheck)
            DelIzb(id, true);
        else
            AddIzb(id, true);
    }
    // The flag is cleared even when nothing was toggled, so every click needs its own mouse-down.
    FavoriteBoxClicked = false;
}

void TMain::DoIzbClick2(int row) {
    Guarded("Клик из избранного", [&] {
        // Here the index points into c_channelsizb, not into c_channels.
        const int index = FindItemParent(lIzbChannel, row, RowClass::FChannels);
        if (index >= 0 && FavoriteBoxClicked) {
            // Unticking the catalogue row's box removes the favourite there.
            ToggleFavorite(c_channelsizb[size_t(index)].data.id);
        }
        FavoriteBoxClicked = false;
    });
}

void TMain::obFavoritesClick() {
    // In compact mode the button only unticks itself, and no panel changes.
    if (CompactMode) {
        obFavorites->setChecked(false);
        return;
    }
    // The three panels flip together. From BuildControls' start (filters and station list shown,
    // favourites hidden), one click hides the filters and station list and shows panIzb.
    panFilters->setVisible(!panFilters->isVisible());
    panIzb->setVisible(!panIzb->isVisible());
    panChannel->setVisible(!panChannel->isVisible());
    // "tag" records the side shown: 1 for favourites, 0 for the station list. Edit2 goes with
    // favourites and Edit1 with the station list, and both lie at the same place in panSerch.
    if (obFavorites->property("tag").toInt() == 1) {
        obFavorites->setChecked(false);
        obFavorites->setProperty("tag", 0);
        Edit2->hide();
        Edit1->show();
    } else {
        obFavorites->setChecked(true);
        obFavorites->setProperty("tag", 1);
        Edit1->hide();
        Edit2->show();
    }
}

} // namespace wavelux
