// The main window's catalogue: download and build, the station list, the
// filter lists, the search and the row selection.
#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "logic/SettingsValues.h"
#include "logic/catalogue/BuildCatalogue.h"
#include "logic/catalogue/DownloadLogos.h"
#include "logic/catalogue/LoadXml.h"
#include "logic/lists/StationList.h"
#include "logic/userstations/MyLogos.h"
#include "platform/Configuration.h"
#include "windows/Forms.h"
#include "windows/common/FilterCombo.h"
#include "windows/common/FreeOffThread.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"
#include "windows/popups/FMenuchan.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

namespace wavelux {

using Kind = StationListModel::Kind;

namespace {

// Wraps one built record as a catalogue row; only the record is set here, and the row's picture is
// filled in later by ApplyLogo or CopyFavoritePictures.
FChannels ToRow(const StationRecord& record) {
    FChannels row;
    row.data = record;
    return row;
}

// Removes the entries of one kind, keeping the fixed rows and the others.
std::vector<StationListModel::Entry> Without(const StationListModel& rows, Kind kind) {
    // Keeps the entries of every other kind in their order, so the headers, the news row and the
    // user-station rows survive while the catalogue rows go.
    std::vector<StationListModel::Entry> kept;
    for (const auto& entry : rows.Entries())
        if (entry.kind != kind)
            kept.push_back(entry);
    return kept;
}

// Removes from the end until a single entry is left. Index 0 is the entry that FilterChannels
// reads as "no filter", since only an index above 0 turns a filter on. An empty list is left as it
// is.
void KeepFirstEntryOnly(QComboBox* list) {
    while (list->count() > 1)
        list->removeItem(list->count() - 1);
}

} // namespace

// Both models share the same sources. The lambdas read the arrays each time they are called, so
// the models see the arrays after they are moved, cleared or refilled without being rebuilt. Their
// entries are only kinds and indexes into these arrays.
void TMain::ConnectLists() {
    StationListModel::Sources sources{
        [this]() -> const std::vector<FChannels>& { return c_channels; },
        [this]() -> const std::vector<FChannels>& { return c_channelsizb; },
        [this]() -> const std::vector<MyChannels>& { return c_mychannels; },
        [this](Kind kind) {
            // The news row and any kind not listed here show NewsItemText.
            switch (kind) {
            case Kind::RecommendedHeader:
                return RecommendedHeaderText;
            case Kind::AllStationsHeader:
                return AllStationsHeaderText;
            case Kind::FavoritesHeader:
                return FavoritesHeaderText;
            default:
                return NewsItemText;
            }
        }};
    channelRows = new StationListModel(sources, this);
    favoriteRows = new StationListModel(sources, this);
    lChannel->SetRows(channelRows);
    lIzbChannel->SetRows(favoriteRows);
    // The favourites panel starts with only its header; FilterIzb adds its rows later.
    favoriteRows->SetEntries({{Kind::FavoritesHeader}});
    // When the header or news texts change, both lists repaint every row, because either may show
    // those fixed rows.
    connect(this, &TMain::FixedTextsChanged, this, [this] {
        channelRows->RefreshAll();
        favoriteRows->RefreshAll();
    });

    connect(lChannel, &StationListBox::BackgroundClicked, this, &TMain::DoClick);
    connect(lChannel, &StationListBox::IzbMouseDown, this,
            [this](int, Qt::MouseButton button) { myMouseDown(button); });
    connect(lIzbChannel, &StationListBox::IzbMouseDown, this,
            [this](int, Qt::MouseButton button) { myMouseDown(button); });
    connect(lChannel, &StationListBox::IzbChanged, this, &TMain::DoIzbClick);
    connect(lIzbChannel, &StationListBox::IzbChanged, this, &TMain::DoIzbClick2);
    connect(obFavorites, &QPushButton::clicked, this, &TMain::obFavoritesClick);
    // This panel mixes favourite copies and user stations, so a click is sent by row class. A
    // header or news row goes to DoClickizb, which finds -1 there and does nothing.
    connect(lIzbChannel, &StationListBox::BackgroundClicked, this, [this](int row) {
        if (FindItemParent(lIzbChannel, row, RowClass::FChannels) >= 0)
            DoClick2(row);
        else
            DoClickizb(row);
    });
    // In each filter list, choosing an entry applies the filter. Closing the popup puts back the
    // index chosen last, so an entry that was only browsed does not stay shown.
    for (FilterCombo* list : {cbZhanr, cbCountry, cbType}) {
        connect(list, &QComboBox::activated, this,
                [this, list](int index) { DoClickfilters(list, index); });
        connect(list, &FilterCombo::ClosePopup, this, [this, list] { cbZhanrClosePopup(list); });
    }
    connect(obSerch, &QPushButton::clicked, this, &TMain::obSerchClick);
    connect(obUpdate, &QPushButton::clicked, this, &TMain::obUpdateClick);
    // Both search boxes pass their events through this window's eventFilter first.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
}

void TMain::LoadXml() {
    const Configuration& config = Configuration::Current();
    LoadXmlContext context;
    context.pathapp = Pathapp;
    context.languageCode = LanguageCode();
    // The primary and fallback hosts and the password come from the current configuration; the
    // password is passed as Latin-1 bytes.
    context.source = {config.Text(ConfigKey::CataloguePrimaryHost),
                      config.Text(ConfigKey::CatalogueFallbackHost),
                      config.Text(ConfigKey::CataloguePassword).toLatin1()};
    context.client = IdH.get();
    // Reads and saves the time of the last catalogue update under the "update" key.
    context.update = {[] { return RegReadDateTime(QStringLiteral("update")); },
                      [](const QDateTime& time) {
                          SaveUpdateTime(time);
                      }};
    // The button's "tag" property goes in by reference and is written back, so whatever LoadXml
    // leaves in it is kept for the next call. obUpdateClick sets it to 1 before calling.
    int tag = obUpdate->property("tag").toInt();
    ::wavelux::LoadXml(context, tag, XML);
    obUpdate->setProperty("tag", tag);
}

// Everything is made off the main thread and moved into the window in one step by
// CompleteCatalogueBuild.
struct TMain::BuiltCatalogue {
    CatalogueRecords records;
    std::vector<FChannels> rows;
    std::unique_ptr<StationList> composer;
};

void TMain::StartCatalogueBuild() {
    // A nonzero value marks a build as running; obUpdateClick checks it to allow one build at a
    // time.
    CatalogueThreadHandle = 1;
    if (logos_)
        logos_->stop(); // its rows are about to go
    FreeMyMemory();
    // Each build gets a new serial. Results and logos tagged with an older serial are then dropped
    // by CompleteCatalogueBuild, ApplyLogo and CopyFavoritePictures.
    const quint64 serial = ++catalogueSerial_;
    // The worker reads only the document; nothing loads into it until the
    // build has completed (a forced update waits for that). It also makes the
    // rows and orders them, which for a large catalogue would hold the window.
    buildWorker_ = QtConcurrent::run([this, serial] {
        // Held by shared_ptr so the lambda posted back stays copyable, even though BuiltCatalogue
        // owns a unique_ptr; its contents are moved out once on the main thread.
        auto built = std::make_shared<BuiltCatalogue>();
        built->records = BuildCatalogueThread(XML);
        built->rows.reserve(built->records.channels.size());
        for (const StationRecord& record : built->records.channels)
            built->rows.push_back(ToRow(record));
        built->composer = std::make_unique<StationList>(built->records.channels);
        // Queued to the window's thread, so the arrays and models are only touched on the main
        // thread.
        QMetaObject::invokeMethod(
            this, [this, serial, built] { CompleteCatalogueBuild(serial, std::move(*built)); },
            Qt::QueuedConnection);
    });
}

// Drops the result of a build that a later one has replaced. For example, build 3 finishing after
// build 4 has started finds 3 != 4 and returns.
void TMain::CompleteCatalogueBuild(quint64 serial, BuiltCatalogue built) {
    if (serial != catalogueSerial_)
        return;
    // The records stay in `built` until LoadIzb has used their channels below.
    CatalogueRecords& records = built.records;
    c_countrys = std::move(records.countrys);
    c_genres = std::move(records.genres);
    composer_ = std::move(built.composer);
    c_channels = std::move(built.rows);
    // Read before the rows are shown; ApplyLogo and CopyFavoritePictures use it wherever a station
    // has no picture.
    defaultLogo_ = ReadMyLogo(PathMyLogo, QString::fromLatin1(DefaultMyLogo));
    // The order matters: the station list needs composer_ and c_channels, the filter lists need
    // c_genres and c_countrys, and StartLogos makes one job per row of c_channels.
    Createitemchannel();
    LoadIzb(records.channels);
    addfilters();
    StartLogos();
    FreeOffThread(std::move(records.channels)); // the rows hold them now
    // Cleared only after everything above, so an update clicked during these steps still waits.
    CatalogueThreadHandle = 0;
    // The alarm-station chooser follows every new catalogue.
    if (Forms::Budilnikchan)
        Forms::Budilnikchan->Timer2.start();
    // Any number of update clicks during a build collapse into this one update.
    if (updatePending_) {
        updatePending_ = false;
        obUpdateClick();
    }
}

void TMain::FreeMyMemory() {
    // Catalogue entries are taken out of both models first, so no shown entry keeps an index into
    // the arrays cleared below. cbType is not emptied, since its entries do not come from the
    // catalogue.
    Guarded("освобождение памяти", [this] {
        channelRows->SetEntries(Without(*channelRows, Kind::Channel));
        favoriteRows->SetEntries(Without(*favoriteRows, Kind::Favorite));
        KeepFirstEntryOnly(cbZhanr);
        KeepFirstEntryOnly(cbCountry);
        FreeOffThread(std::move(c_channels), std::move(composer_));
        // A moved-from vector is valid but has unspecified contents; clear() makes it surely empty
        // before the next build fills it.
        c_channels.clear();
        c_channelsizb.clear();
        c_genres.clear();
        c_countrys.clear();
        // The rows are gone: nothing may point at them any more.
        SelectedChannel = -1;
        SelectedFavChannel = -1;
        // The station popup menu is told to drop its rows too.
        if (Forms::menuchan)
            Forms::menuchan->ForgetRows();
    });
}

void TMain::obUpdateClick() {
    // A running build is not interrupted; the update is recorded and CompleteCatalogueBuild starts
    // it when the build ends.
    if (CatalogueThreadHandle != 0) {
        // One build at a time: the update follows the running build.
        updatePending_ = true;
        return;
    }
    Guarded("обновить", [this] {
        obUpdate->setProperty("tag", 1);
        LoadXml();
        StartCatalogueBuild();
    });
}

// Turns a composition into list entries. The two header sentinels become header rows, and every
// other value is an index into c_channels. For example, with NewsShown, {RecommendedHeaderRow, 5,
// AllStationsHeaderRow, 2} gives News, RecommendedHeader, Channel 5, AllStationsHeader, Channel 2.
void TMain::ShowChannelEntries(const std::vector<int>& composition) {
    std::vector<StationListModel::Entry> entries;
    // The extra place is for the news row.
    entries.reserve(composition.size() + 1);
    if (NewsShown)
        entries.push_back({Kind::News});
    for (int id : composition) {
        if (id == RecommendedHeaderRow)
            entries.push_back({Kind::RecommendedHeader});
        else if (id == AllStationsHeaderRow)
            entries.push_back({Kind::AllStationsHeader});
        else
            entries.push_back({Kind::Channel, id});
    }
    channelRows->SetEntries(std::move(entries));
}

void TMain::Createitemchannel() {
    // With no composer (before the first build, or after FreeMyMemory) only the two headers are
    // shown.
    Guarded("создание списка каналов", [this] {
        ShowChannelEntries(composer_
                               ? composer_->Createitemchannel()
                               : std::vector<int>{RecommendedHeaderRow, AllStationsHeaderRow});
    });
}

void TMain::FilterChannels(const QString& search) {
    Guarded("фильтр каналов", [this, &search] {
        FavoriteBoxClicked = false;
        ChannelFilter filter;
        // In each filter list, index 0 means that filter is off.
        filter.genreOn = cbZhanr->currentIndex() > 0;
        filter.genreId = GenreFilterId;
        filter.countryOn = cbCountry->currentIndex() > 0;
        filter.countryId = CountryFilterId;
        filter.typeOn = cbType->currentIndex() > 0;
        if (filter.typeOn)
            filter.typeText = ChoiceName(cbType, TypeFilterId + 1);
        ShowChannelEntries(composer_
                               ? composer_->FilterChannels(filter, search)
                               : std::vector<int>{RecommendedHeaderRow, AllStationsHeaderRow});
    });
}

void TMain::FilterIzb(const QString& search) {
    // Only the names are passed to the filter; it answers with indexes into the two arrays. The
    // header always comes first, then the favourites, then the user stations.
    Guarded("фильтр избранного", [this, &search] {
        std::vector<QString> favourites, mine;
        for (const FChannels& copy : c_channelsizb)
            favourites.push_back(copy.data.name);
        for (const MyChannels& station : c_mychannels)
            mine.push_back(station.data.name);
        const FavouritesPanel panel = ::wavelux::FilterIzb(favourites, mine, search);
        std::vector<StationListModel::Entry> entries{{Kind::FavoritesHeader}};
        for (int index : panel.favourites)
            entries.push_back({Kind::Favorite, index});
        for (int index : panel.myChannels)
            entries.push_back({Kind::MyChannel, index});
        favoriteRows->SetEntries(std::move(entries));
    });
}

void TMain::addfilters() {
    auto fill = [](QComboBox* list, const std::vector<FilterRecord>& items) {
        // Entries are added after the first entry, which FreeMyMemory kept, in the order
        // FilterEntryOrder gives; each carries its record's id.
        for (int index : FilterEntryOrder(items))
            AddChoice(list, items[size_t(index)].id, items[size_t(index)].name);
    };
    Guarded("добавление жанров", [&] { fill(cbZhanr, c_genres); });
    Guarded("добавление стран", [&] { fill(cbCountry, c_countrys); });
    Guarded("восстановление фильтров", [this] {
        // With remembering off, all three lists show "no filter" and the saved indexes are
        // ignored.
        if (!Forms::Config->chRememberfilters->isChecked()) {
            for (QComboBox* list :
                 {static_cast<QComboBox*>(cbZhanr), static_cast<QComboBox*>(cbCountry),
                  static_cast<QComboBox*>(cbType)})
                list->setCurrentIndex(0);
            GenreItemIndex = CountryItemIndex = TypeItemIndex = 0;
            return;
        }
        auto restore = [](QComboBox* list, const char* name) {
            int index = RegReadInteger(QString::fromLatin1(name), 0);
            // A saved index that no longer fits the list falls back to 0. For example, a saved 40
            // in a list of 30 entries becomes 0.
            if (index < 0 || index >= list->count())
                index = 0;
            list->setCurrentIndex(index);
            return index;
        };
        GenreItemIndex = restore(cbZhanr, "izhanr");
        CountryItemIndex = restore(cbCountry, "icountry");
        TypeItemIndex = restore(cbType, "itype");
        GenreFilterId = RegReadInteger(QStringLiteral("idgenre"), 0);
        CountryFilterId = RegReadInteger(QStringLiteral("idcountry"), 0);
        // The type id follows from the entry index: index 0 gives -1, and index 3 gives 2.
        TypeFilterId = TypeItemIndex - 1;
    });
}

void TMain::DoClickfilters(FilterCombo* list, int index) {
    Guarded("выбор фильтра", [&] {
        // Any list other than the genre and country lists is taken as the type list. The search
        // text is not carried over: the filter runs again with an empty search.
        const int id = ChoiceId(list, index);
        if (list == cbZhanr) {
            GenreFilterId = id;
            GenreItemIndex = index;
        } else if (list == cbCountry) {
            CountryFilterId = id;
            CountryItemIndex = index;
        } else {
            TypeFilterId = id;
            TypeItemIndex = index;
        }
        FavoriteBoxClicked = false;
        FilterChannels(QString());
    });
}

void TMain::cbZhanrClosePopup(FilterCombo* list) {
    list->setCurrentIndex(list == cbZhanr     ? GenreItemIndex
                          : list == cbCountry ? CountryItemIndex
                                              : TypeItemIndex);
}

// The "tag" property toggles between 0 (panel hidden) and 1 (shown) on each click.
void TMain::obSerchClick() {
    const bool show = obSerch->property("tag").toInt() == 0;
    panSerch->setVisible(show);
    // The box that the button shows takes the letters typed next; hidden, it
    // gives the keyboard back to the window.
    if (show)
        Edit1->setFocus(Qt::OtherFocusReason);
    obSerch->setProperty("tag", show ? 1 : 0);
}

int TMain::FindItemParent(const StationListBox* list, int listRow, RowClass rowClass) const {
    const StationListModel* rows = list->Rows();
    // Gives -1 when the list has no model or the row is out of range.
    if (!rows || listRow < 0 || size_t(listRow) >= rows->Entries().size())
        return -1;
    const auto& entry = rows->Entries()[size_t(listRow)];
    // Catalogue rows and favourite copies are both of class FChannels. For example, an entry
    // {Favorite, 4} asked for FChannels gives 4, and asked for MyChannels gives -1.
    const RowClass found = entry.kind == Kind::Channel || entry.kind == Kind::Favorite
                               ? RowClass::FChannels
                           : entry.kind == Kind::MyChannel ? RowClass::MyChannels
                           : entry.kind == Kind::News      ? RowClass::News
                                                           : RowClass::Header;
    return found == rowClass ? entry.index : -1;
}

void TMain::DoClick(int row) {
    const int index = FindItemParent(lChannel, row, RowClass::FChannels);
    if (index < 0)
        return;
    // The old highlight is cleared only while its index still fits the array, since a rebuild may
    // have shortened it.
    if (SelectedChannel >= 0 && size_t(SelectedChannel) < c_channels.size()) {
        c_channels[size_t(SelectedChannel)].styleselected = false;
        channelRows->Refresh(Kind::Channel, SelectedChannel);
    }
    SelectedChannel = index;
    c_channels[size_t(index)].styleselected = true;
    channelRows->Refresh(Kind::Channel, index);
}

// At most one row of the favourites panel is highlighted.
void TMain::UnselectFavoritesPanel() {
    if (SelectedFavChannel >= 0 && size_t(SelectedFavChannel) < c_channelsizb.size())
        c_channelsizb[size_t(SelectedFavChannel)].styleselected = false;
    if (SelectedMyChannel >= 0 && size_t(SelectedMyChannel) < c_mychannels.size())
        c_mychannels[size_t(SelectedMyChannel)].styleselected = false;
}

void TMain::DoClick2(int row) {
    const int index = FindItemParent(lIzbChannel, row, RowClass::FChannels);
    if (index < 0)
        return;
    UnselectFavoritesPanel();
    SelectedMyChannel = -1;
    SelectedFavChannel = index;
    c_channelsizb[size_t(index)].styleselected = true;
    // Every row is repainted, because the highlight just cleared may have been on either a
    // favourite copy or a user station.
    favoriteRows->RefreshAll();
}

void TMain::DoClickizb(int row) {
    const int index = FindItemParent(lIzbChannel, row, RowClass::MyChannels);
    if (index < 0)
        return;
    UnselectFavoritesPanel();
    SelectedFavChannel = -1;
    SelectedMyChannel = index;
    c_mychannels[size_t(index)].styleselected = true;
    favoriteRows->RefreshAll();
}

void TMain::StartLogos() {
    // The worker is made once and kept for later builds; each start call passes the current
    // serial.
    if (!logos_) {
        LogoOptions options;
        options.pathLogo = PathLogo;
        logos_ = new LogoWorker(options, nullptr, this);
        connect(logos_, &LogoWorker::logoReady, this, &TMain::ApplyLogo);
        connect(logos_, &LogoWorker::finished, this, &TMain::CopyFavoritePictures);
    }
    std::vector<LogoJob> jobs;
    jobs.reserve(c_channels.size());
    for (const FChannels& row : c_channels)
        jobs.push_back({row.data.id, row.data.image});
    logos_->start(catalogueSerial_, std::move(jobs));
}

void TMain::ApplyLogo(quint64 serial, qint32 id, const QImage& picture) {
    if (serial != catalogueSerial_ || id < 0 || size_t(id) >= c_channels.size())
        return; // posted for an earlier build
    // A null picture means no logo was obtained, so the default logo is shown instead.
    c_channels[size_t(id)].picture = picture.isNull() ? defaultLogo_ : picture;
    channelRows->Refresh(Kind::Channel, id);
}

void TMain::CopyFavoritePictures(quint64 serial) {
    if (serial != catalogueSerial_)
        return;
    // Once the worker reports it has finished, each favourite copy takes the picture of the
    // catalogue row at its id. An id out of range, or a row still without a picture, gives the
    // default logo.
    for (FChannels& copy : c_channelsizb) {
        const size_t id = size_t(copy.data.id);
        copy.picture = id < c_channels.size() && !c_channels[id].picture.isNull()
                           ? c_channels[id].picture
                           : defaultLogo_;
    }
    favoriteRows->RefreshAll();
    channelRows->RefreshAll();
}

} // namespace wavelux
