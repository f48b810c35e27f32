/*
 * Reads the single news entry from the children of the document element, then picks its title,
 * text and link by language code.
 */
#include "logic/news/NewsItems.h"

#include "logic/catalogue/XmlReaders.h"

namespace wavelux {

namespace {

const QLatin1String kNoLink("no");

} // namespace

NewsItems ReadNewsItems(const XmlDocument& doc) {
    NewsItems item;
    item.id = XmlRootInt(doc, "id");
    item.name_ru = XmlRootStr(doc, "title_news_ru");
    item.desc_ru = XmlRootStr(doc, "text_news_ru");
    item.linck_ru = XmlRootStr(doc, "link_ru");
    item.name_en = XmlRootStr(doc, "title_news_en");
    item.desc_en = XmlRootStr(doc, "text_news_en");
    item.linck_en = XmlRootStr(doc, "link_en");
    item.img = XmlRootStr(doc, "img");
    return item;
}

std::optional<NewsTexts> NewsTextsFor(const NewsItems& item, const QString& languageCode) {
    // Codes match case-sensitively, so "RU" gives nothing.
    if (languageCode == QLatin1String("ru"))
        return NewsTexts{item.name_ru, item.desc_ru};
    if (languageCode == QLatin1String("en"))
        return NewsTexts{item.name_en, item.desc_en};
    return std::nullopt;
}

bool HasNewsLinkArea(const NewsItems& item) {
    // An empty link is not "no", so it still shows the area.
    return !(item.linck_ru == kNoLink && item.linck_en == kNoLink);
}

QString NewsLinkFor(const NewsItems& item, const QString& languageCode) {
    // Unlike NewsTextsFor, any code other than "ru", such as "de", falls back to the English link.
    const QString& link = languageCode == QLatin1String("ru") ? item.linck_ru : item.linck_en;
    return link == kNoLink ? QString() : link;
}

} // namespace wavelux
