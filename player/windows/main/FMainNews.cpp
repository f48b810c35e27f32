// The news row at the top of the station list: fetched at start and every 15
// minutes, closed for good by the user.
#include "logic/InterfaceTexts.h"
#include "logic/LogError.h"
#include "logic/SettingsValues.h"
#include "logic/news/NewsFetch.h"
#include "logic/news/NewsItems.h"
#include "net/NetworkClient.h"
#include "platform/Configuration.h"
#include "platform/UrlOpener.h"
#include "windows/main/FMain.h"
#include "windows/main/StationListBox.h"
#include "windows/main/StationListModel.h"

namespace wavelux {

namespace {

using Kind = StationListModel::Kind;

// The entries of `rows` without the news row, and with it first when `shown`.
void PlaceNewsRow(StationListModel* rows, bool shown) {
    std::vector<StationListModel::Entry> entries;
    entries.reserve(rows->Entries().size() + 1);
    if (shown)
        entries.push_back({Kind::News});
    for (const auto& entry : rows->Entries())
        if (entry.kind != Kind::News)
            entries.push_back(entry);
    rows->SetEntries(std::move(entries));
}

} // namespace

void TMain::ConnectNews() {
    // The set-up's first fetch may have made it already.
    if (!NewsItem)
        NewsItem = std::make_shared<NewsItems>();
    connect(&Timer4, &QTimer::timeout, this, &TMain::Timer4Timer);
    connect(lChannel, &StationListBox::NewsCloseClicked, this, &TMain::CloseNews);
    connect(lChannel, &StationListBox::NewsLinkClicked, this, &TMain::LinckNews);
    lChannel->SetNewsLook([this] {
        return StationRowDelegate::NewsRowLook{NewsDescText, NewsPicture, NewsLinkVisible,
                                               NewsLinkText};
    });
}

void TMain::LoadNews() {
    if (!NewsItem)
        NewsItem = std::make_shared<NewsItems>();
    const auto bytes = FetchNewsDocument(*IdH, Configuration::Current().Text(ConfigKey::NewsHost));
    if (!bytes)
        return;
    XmlDocument doc;
    if (!Guarded("Метод LoadFromStreamXML", [&] { doc = XmlDocument::Parse(*bytes); }))
        return;
    CurrentNewsId = RegReadInteger(QStringLiteral("idnews"), -1);
    // A document without a whole-number id leaves the row as it was.
    NewsItems read;
    if (!Guarded("Чтение новостей", [&] { read = ReadNewsItems(doc); }))
        return;
    if (!IsNewNews(read.id, CurrentNewsId))
        return;
    *NewsItem = read;
    if (const auto picture = FetchNewsPicture(*IdH, read.img)) {
        QImage image;
        if (image.loadFromData(*picture))
            NewsPicture = image;
        else
            LogError(QStringLiteral("Логотип новостей не загрузился"),
                     QStringLiteral("not a picture"));
    }
    if (const auto texts = NewsTextsFor(*NewsItem, LanguageCode())) {
        NewsItemText = texts->title;
        NewsDescText = texts->desc;
    }
    NewsLinkVisible = HasNewsLinkArea(*NewsItem);
    if (NewsLinkVisible)
        NewsLinkText = GetLangLine(96);
    NewsShown = true;
    PlaceNewsRow(channelRows, true);
    CurrentNewsId = NewsItem->id;
}

void TMain::Timer4Timer() {
    LoadNews();
}

void TMain::LinckNews() {
    // "no" gives no address, and only web addresses are opened.
    CurrentUrlOpener().OpenWebAddress(NewsLinkFor(*NewsItem, LanguageCode()));
}

void TMain::CloseNews() {
    NewsShown = false;
    PlaceNewsRow(channelRows, false);
    // The id of the row that was shown, whatever a later fetch read.
    Guarded("закрытие новостей",
            [this] { RegWriteInteger(QStringLiteral("idnews"), NewsItem->id); });
}

void TMain::ApplyNewsLanguage() {
    NewsLinkText = GetLangLine(96);
    if (const auto texts = NewsTextsFor(*NewsItem, LanguageCode())) {
        NewsItemText = texts->title;
        NewsDescText = texts->desc;
    }
}

} // namespace wavelux
