#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace wavelux::test {

// One station entry; a field left unset is written as an empty element, a
// field in `omit` not at all.
struct StationFixture {
    QString title;
    QString country = QStringLiteral("1");
    QString genre_id = QStringLiteral("1");
    QString desc = QStringLiteral("about");
    QString img = QStringLiteral("http://logos.test/a.png");
    QString genre_sait = QStringLiteral("Pop");
    QString tip = QStringLiteral("FM");
    QString featured = QStringLiteral("false");
    QString url_hi = QStringLiteral("http://stream.test/hi");
    QString url_low = QStringLiteral("http://stream.test/low");
    QString url_med = QStringLiteral("http://stream.test/med");
    QStringList omit;
};

struct FilterFixture {
    QString id;
    QString name;
};

struct CatalogueFixture {
    QList<StationFixture> channels;
    QList<FilterFixture> countries;
    QList<FilterFixture> genres;
};

// The catalogue document, pretty-printed (blank text between elements), in
// UTF-8 or, with `encoding` "windows-1251", in that code page.
QByteArray CatalogueXml(const CatalogueFixture& catalogue,
                        const QByteArray& encoding = QByteArrayLiteral("UTF-8"));

// Windows-1251 bytes of text made of ASCII and Russian letters.
QByteArray ToWindows1251(const QString& text);

// `count` generated stations over 30 genres and 40 countries, names spread over
// the sort alphabet, one in ten featured.
CatalogueFixture GeneratedCatalogue(int count);

enum class ZipKind { Traditional, Aes256 };

// Writes a ZIP archive with the entries in this order; empty password: none.
// Uses the installed zip and 7zz programs. Returns false on failure.
bool MakeZip(const QString& zipPath, const QList<QPair<QString, QByteArray>>& entries,
             const QByteArray& password, ZipKind kind = ZipKind::Traditional);

// The bytes of an archive at `zipPath` holding the catalogue as its one entry
// "list.xml"; empty when it cannot be made.
QByteArray ZippedCatalogue(const QString& zipPath, const CatalogueFixture& catalogue,
                           const QByteArray& password, ZipKind kind = ZipKind::Traditional);

} // namespace wavelux::test
