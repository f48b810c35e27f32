#pragma once

#include "logic/catalogue/XmlDocument.h"

#include <QString>
#include <optional>

namespace wavelux {

// The one news entry of the maker's news document.
struct NewsItems {
    qint32 id = -1;
    QString name_ru, name_en;   // titles
    QString desc_ru, desc_en;   // texts
    QString linck_ru, linck_en; // "no" = no link
    QString img;                // address of the picture
};

// Reads the entry from the children of the document element. Throws
// std::runtime_error when "id" is missing or not a signed 32-bit whole number;
// other missing children read as empty texts.
NewsItems ReadNewsItems(const XmlDocument& doc);

// Whether a document entry `documentId` is shown while `closedId` is the id
// the user closed last.
inline bool IsNewNews(qint32 documentId, qint32 closedId) {
    return documentId != closedId;
}

struct NewsTexts {
    QString title;
    QString desc;
};
// The title and text for `languageCode`: exactly "ru" or "en"; any other code
// gives nothing, and the row keeps what it shows.
std::optional<NewsTexts> NewsTextsFor(const NewsItems& item, const QString& languageCode);

// The link area is shown unless both links are "no".
bool HasNewsLinkArea(const NewsItems& item);
// The address the link opens: the English one unless the code is "ru"; empty
// when that link is "no".
QString NewsLinkFor(const NewsItems& item, const QString& languageCode);

} // namespace wavelux
