/*
 * Builds the address of a service's share page from a static table. Each entry gives a service's
 * path and up to four query items, and each item says what its value is: the shared page (encoded
 * or as it stands), the fixed share text in one of two encodings, or a fixed text from the table.
 * ShareLinkAddress finds the service's entry, joins base and path, then appends the items in table
 * order, asking ValueText for each value.
 */
#include "logic/links/ShareLinks.h"

#include "logic/links/ShareAddress.h"

#include <QUrl>

namespace wavelux {

namespace {

// What a query value is made of.
enum class Value {
    Page,      // the shared page, percent-encoded
    PlainPage, // the shared page as it stands
    TextPlus,  // the share text, "+" for blanks
    TextPct20, // the share text, "%20" for blanks
    Fixed      // the text given in the table
};

struct Item {
    const char* key;
    Value value;
    const char* fixed = "";
};

struct Service {
    ShareService service;
    const char* path;
    // Only the first `count` items are used and the rest keep their defaults, so `count` must not
    // exceed 4.
    Item items[4];
    int count;
};

const Service kServices[] = {
    {ShareService::Facebook,
     "/sharer/sharer.php",
     {{"src", Value::Fixed, "pluso"}, {"u", Value::Page}, {"t", Value::TextPlus}},
     3},
    {ShareService::Google, "/share", {{"url", Value::Page}, {"hl", Value::Fixed, "ru"}}, 2},
    {ShareService::Vk,
     "/share.php",
     {{"url", Value::Page},
      {"title", Value::TextPct20},
      {"description", Value::Fixed},
      {"image", Value::Fixed}},
     4},
    {ShareService::Odnoklassniki,
     "/dk",
     {{"st.cmd", Value::Fixed, "addShare"}, {"st._surl", Value::Page}},
     2},
    {ShareService::Twitter, "/intent/tweet", {{"url", Value::Page}, {"text", Value::TextPct20}}, 2},
    {ShareService::Mail,
     "/share",
     {{"share_url", Value::PlainPage}, {"connect", Value::Fixed, "1"}},
     2},
};

QString ValueText(const Item& item, const QString& page) {
    const QString text = QString::fromUtf8(ShareText);
    switch (item.value) {
    case Value::Page:
        return QString::fromLatin1(QUrl::toPercentEncoding(page));
    case Value::PlainPage:
        return page;
    case Value::TextPlus:
        return QString::fromLatin1(FormEncode(text));
    case Value::TextPct20:
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    case Value::Fixed:
        break;
    }
    // Fixed items take the entry's own text, which is empty when the table gives none.
    return QString::fromLatin1(item.fixed);
}

} // namespace

QString ShareLinkAddress(ShareService service, const QString& base, const QString& page) {
    if (base.isEmpty() || page.isEmpty())
        return {};
    for (const Service& entry : kServices) {
        if (entry.service != service)
            continue;
        QString address = base + QString::fromLatin1(entry.path);
        for (int i = 0; i < entry.count; ++i)
            address += (i ? u'&' : u'?') + QString::fromLatin1(entry.items[i].key) + u'=' +
                       ValueText(entry.items[i], page);
        return address;
    }
    // A service with no entry in the table gives an empty address, just as a missing base or page
    // does.
    return {};
}

} // namespace wavelux
