// The main window's own stations: loading them at start, the add/edit dialog's
// handlers, deleting with renumbering.
#include "audio/AudioLibrary.h"
#include "logic/LogError.h"
#include "logic/userstations/MyLogos.h"
#include "logic/userstations/UserStationEdits.h"
#include "logic/userstations/UserStationsFile.h"
#include "platform/AppPaths.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/popups/FMenumy.h"
#include "windows/small/FAddEdit.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

namespace wavelux {

using Kind = StationListModel::Kind;

namespace {

// Copies only the data part of each row, in order, so element i of the result belongs to row i of
// `rows`.
std::vector<MyChannelRecord> Records(const std::vector<MyChannels>& rows) {
    std::vector<MyChannelRecord> records;
    records.reserve(rows.size());
    for (const MyChannels& row : rows)
        records.push_back(row.data);
    return records;
}

} // namespace

// Bundles the window's five paths in the order AppPaths takes them.
AppPaths TMain::Paths() const {
    return {Pathapp, Pathmusic, PathLogo, PathEq, PathMyLogo};
}

// The worker gets its own copies of the two paths. Loaded sits in a shared_ptr so that it outlives
// the worker's lambda until the queued call on the window's thread has used it. Pictures are
// pushed in record order, so pictures[i] belongs to records[i]. When LoadMyChannels gives no
// value, c_mychannels is left as it was, but UserStationsReady is still set and the buttons are
// still enabled.
void TMain::LoadMyChannelsAsync() {
    // Read on a worker, pictures included; put in place on the main thread.
    struct Loaded {
        std::optional<std::vector<MyChannelRecord>> records;
        std::vector<QImage> pictures;
    };
    myChannelsWorker_ = QtConcurrent::run([this, pathapp = Pathapp, pathMyLogo = PathMyLogo] {
        auto loaded = std::make_shared<Loaded>();
        loaded->records = LoadMyChannels(pathapp);
        // Rows on the default logo share one picture, not one each.
        MyLogoSet logos(pathMyLogo);
        if (loaded->records)
            for (const MyChannelRecord& record : *loaded->records)
                loaded->pictures.push_back(logos.Picture(record.img));
        // The queued call runs on the window's thread once its event loop reaches it; only there
        // are c_mychannels and the list touched.
        QMetaObject::invokeMethod(
            this,
            [this, loaded] {
                if (loaded->records) {
                    // Clearing first makes the loaded records replace the array rather than add to
                    // it.
                    c_mychannels.clear();
                    for (size_t i = 0; i < loaded->records->size(); ++i)
                        c_mychannels.push_back({(*loaded->records)[i], loaded->pictures[i]});
                    ShowMyChannels();
                }
                UserStationsReady = true;
                EnableUserStationButtons();
            },
            Qt::QueuedConnection);
    });
}

// Keeps every entry that is not a user station in its existing order, then appends one entry per
// index of c_mychannels. For example, three favourites and two user stations give F, F, F, My0,
// My1. Because the user-station part is rebuilt whole, entry indices stay aligned with
// c_mychannels after any push or erase.
void TMain::ShowMyChannels() {
    std::vector<StationListModel::Entry> entries;
    for (const auto& entry : favoriteRows->Entries())
        if (entry.kind != Kind::MyChannel)
            entries.push_back(entry);
    for (size_t index = 0; index < c_mychannels.size(); ++index)
        entries.push_back({Kind::MyChannel, int(index)});
    favoriteRows->SetEntries(std::move(entries));
}

// Until the loader has put the file's stations in place, the array does not
// stand for the file: adding, editing and deleting wait for it.
void TMain::EnableUserStationButtons() {
    for (QPushButton* button : {addmychannel, editmychannel, delchan})
        button->setEnabled(UserStationsReady);
}

// Nothing opens while the loader has not finished, since the array does not yet stand for the
// file.
void TMain::addmychannelClick() {
    if (!UserStationsReady)
        return;
    Forms::AddEdit->PrepareAdd();
    Forms::AddEdit->show();
}

// SelectedMyChannel is -1 when nothing is selected; the bounds check also guards against a
// selection left over from a shorter array.
void TMain::editmychannelClick() {
    Guarded("Открыть редактирование", [this] {
        if (!UserStationsReady || SelectedMyChannel < 0 ||
            size_t(SelectedMyChannel) >= c_mychannels.size())
            return;
        Forms::AddEdit->PrepareEdit(c_mychannels[size_t(SelectedMyChannel)].data, PathMyLogo);
        Forms::AddEdit->show();
    });
}

// Returns an empty string on success and the error text otherwise. SubmitAddEdit works on a copy
// of the current records, and outcome.station carries the resulting record with its id. A valid
// edit keeps the old row's styleselected and active state, replaces only the record and logo, and
// refreshes that single entry. An add appends the row and rebuilds the list entries.
QString TMain::SubmitMyChannel(const AddEditRequest& request) {
    if (!UserStationsReady)
        return QStringLiteral("the user stations are still being loaded");
    const UserStationOutcome outcome = SubmitAddEdit(Paths(), Records(c_mychannels), request);
    if (!outcome.ok)
        return outcome.error;
    MyChannels row{outcome.station, LoadMyLogo(PathMyLogo, outcome.station.img)};
    if (request.editing && size_t(outcome.station.id) < c_mychannels.size()) {
        row.styleselected = c_mychannels[size_t(outcome.station.id)].styleselected;
        row.active = c_mychannels[size_t(outcome.station.id)].active;
        c_mychannels[size_t(outcome.station.id)] = std::move(row);
        favoriteRows->Refresh(Kind::MyChannel, outcome.station.id);
    } else {
        c_mychannels.push_back(std::move(row));
        ShowMyChannels();
    }
    return {};
}

// A selected user station takes precedence; the favourite is removed only when no valid user
// station is selected.
void TMain::delchanClick() {
    if (!UserStationsReady)
        return;
    if (SelectedMyChannel >= 0 && size_t(SelectedMyChannel) < c_mychannels.size()) {
        DeleteMyChannel(SelectedMyChannel);
    } else if (SelectedFavChannel >= 0 && size_t(SelectedFavChannel) < c_channelsizb.size()) {
        // Only a favourite selected in this panel is removed by the button.
        DelIzb(c_channelsizb[size_t(SelectedFavChannel)].data.id, true);
    }
}

// `id` is an index into c_mychannels. DeleteUserStation works on the records, and when it fails a
// warning is shown and nothing in memory changes. If the playing station is a user station, its id
// is mapped through ActiveIdAfterDelete; a negative result means the deleted station was the one
// playing. In that case recording ends first, while its stream is still the current one, and then
// the stream stops.
void TMain::DeleteMyChannel(qint32 id) {
    const DeleteOutcome outcome = DeleteUserStation(Paths(), Records(c_mychannels), id);
    if (!outcome.ok) {
        QMessageBox::warning(this, QString(), outcome.error);
        return;
    }
    if (ActiveChannel.ismychannel()) {
        const qint32 active = ActiveIdAfterDelete(ActiveChannel.id, id);
        if (active < 0) {
            // The playing station is gone: it stops and is forgotten.
            ActiveChannel = {};
            StopRecording();
            Engine().Audio().ChannelStop(Engine().StreamHandle());
            obPlayPause->setChecked(false);
        } else {
            ActiveChannel.id = active;
        }
    }
    // After the erase, each remaining row takes its record from outcome.stations by position. The
    // rows keep their pictures and display state but get the renumbered data, so outcome.stations
    // must hold at least as many entries as remain.
    c_mychannels.erase(c_mychannels.begin() + id);
    for (size_t index = 0; index < c_mychannels.size(); ++index)
        c_mychannels[index].data = outcome.stations[index];
    // The selection and the popup's remembered rows are cleared because every index after `id` has
    // shifted.
    SelectedMyChannel = -1;
    Forms::Menumy->ForgetRows();
    ShowMyChannels();
}

// The initial enable follows UserStationsReady, so the three buttons stay disabled until the
// loader has run.
void TMain::ConnectUserStations() {
    connect(addmychannel, &QPushButton::clicked, this, &TMain::addmychannelClick);
    connect(editmychannel, &QPushButton::clicked, this, &TMain::editmychannelClick);
    connect(delchan, &QPushButton::clicked, this, &TMain::delchanClick);
    EnableUserStationButtons();
}

} // namespace wavelux
