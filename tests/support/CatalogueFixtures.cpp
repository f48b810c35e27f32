/*
 * Builds catalogue test data. CatalogueXml writes a fixture's channels, countries and genres as
 * XML, encoded as UTF-8 or windows-1251. GeneratedCatalogue fills a fixture of any size from fixed
 * patterns. MakeZip packs files by running the zip or 7zz command, and ZippedCatalogue uses it to
 * store the XML as list.xml and returns the archive's bytes, or empty bytes on any failure.
 */
#include "CatalogueFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace wavelux::test {

namespace {

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A field named in omit is left out entirely, not written empty, so a station can lack that
// element.
void Field(QString& out, const char* name, const QString& value, const QStringList& omit) {
    if (omit.contains(QLatin1String(name)))
        return;
    // Values are HTML-escaped, so characters such as & and < in a value cannot break the XML.
    out += QStringLiteral("      <%1>%2</%1>\n").arg(QLatin1String(name), Escaped(value));
}

void FilterList(QString& out, const char* list, const QList<FilterFixture>& items) {
    out += QStringLiteral("  <%1>\n").arg(QLatin1String(list));
    for (const FilterFixture& f : items)
        out += QStringLiteral("    <item>\n      <id>%1</id>\n      <name>%2</name>\n    </item>\n")
                   .arg(Escaped(f.id), Escaped(f.name));
    out += QStringLiteral("  </%1>\n").arg(QLatin1String(list));
}

} // namespace

// One byte per UTF-16 unit: ASCII stays as it is, and U+0410 to U+044F map in order onto 0xC0 to
// 0xFF (U+0410 gives 0xC0, U+0430 gives 0xE0). U+0401 gives 0xA8, U+0451 gives 0xB8, and anything
// else gives '?', so a surrogate pair yields two.
QByteArray ToWindows1251(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x0410 && u <= 0x044F)
            out += char(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            out += char(0xA8);
        else if (u == 0x0451)
            out += char(0xB8);
        else
            out += '?';
    }
    return out;
}

// encoding only fills the declaration. The bytes are windows-1251 only when it equals
// "windows-1251" ignoring case; any other label still gets UTF-8.
QByteArray CatalogueXml(const CatalogueFixture& catalogue, const QByteArray& encoding) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<catalogue>\n")
                      .arg(QString::fromLatin1(encoding));
    xml += QStringLiteral("  <channels>\n");
    for (const StationFixture& s : catalogue.channels) {
        xml += QStringLiteral("    <channel>\n");
        Field(xml, "title", s.title, s.omit);
        Field(xml, "country", s.country, s.omit);
        Field(xml, "genre_id", s.genre_id, s.omit);
        Field(xml, "desc", s.desc, s.omit);
        Field(xml, "img", s.img, s.omit);
        Field(xml, "genre_sait", s.genre_sait, s.omit);
        Field(xml, "tip", s.tip, s.omit);
        Field(xml, "featured", s.featured, s.omit);
        Field(xml, "url_hi", s.url_hi, s.omit);
        Field(xml, "url_low", s.url_low, s.omit);
        Field(xml, "url_med", s.url_med, s.omit);
        xml += QStringLiteral("    </channel>\n");
    }
    xml += QStringLiteral("  </channels>\n");
    FilterList(xml, "countries", catalogue.countries);
    FilterList(xml, "genres", catalogue.genres);
    xml += QStringLiteral("</catalogue>\n");
    return encoding.compare("windows-1251", Qt::CaseInsensitive) == 0 ? ToWindows1251(xml)
                                                                      : xml.toUtf8();
}

CatalogueFixture GeneratedCatalogue(int count) {
    // The first letter steps 7 places per station through these 66 characters, so titles begin
    // with Cyrillic, Latin and digit characters. Stations whose index divides by 3 keep it lower
    // case. For i = 10, (10*7) % 66 = 4 picks д, and 10 % 3 = 1 makes it Д.
    static const QString starts =
        QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщэюяabcdefghijklmnopqrstuvwxyz0123456789");
    CatalogueFixture c;
    for (int g = 0; g < 30; ++g)
        c.genres.append({QString::number(g), QStringLiteral("Genre %1").arg(g)});
    for (int k = 0; k < 40; ++k)
        c.countries.append({QString::number(k), QStringLiteral("Country %1").arg(k)});
    c.channels.reserve(count);
    for (int i = 0; i < count; ++i) {
        StationFixture s;
        const QChar first = starts[(i * 7) % starts.size()];
        s.title = (i % 3 ? first.toUpper() : first) + QStringLiteral("adio station %1").arg(i);
        // i % 40 and i % 30 always name an id that the country and genre lists above contain.
        s.country = QString::number(i % 40);
        s.genre_id = QString::number(i % 30);
        s.desc = QStringLiteral("Station %1 plays music around the clock").arg(i);
        s.img = QStringLiteral("http://logos.test/img/%1.png").arg(i);
        s.genre_sait = QStringLiteral("Genre %1").arg(i % 30);
        s.tip = (i % 2) ? QStringLiteral("FM") : QStringLiteral("Wavelux");
        // Every tenth station, starting with station 0, is featured.
        s.featured = (i % 10 == 0) ? QStringLiteral("true") : QStringLiteral("false");
        s.url_hi = QStringLiteral("http://stream.test/%1/hi").arg(i);
        s.url_low = QStringLiteral("http://stream.test/%1/low").arg(i);
        s.url_med = QStringLiteral("http://stream.test/%1/med").arg(i);
        c.channels.append(s);
    }
    return c;
}

// Writes each entry as a file in a temporary folder and runs the tool there, so the archive holds
// the bare entry names. zip adds traditional encryption with -P when a password is given; 7zz uses
// AES-256. Returns false if a file cannot be written, the tool does not finish within 60 s, exits
// with an error, or leaves no archive.
bool MakeZip(const QString& zipPath, const QList<QPair<QString, QByteArray>>& entries,
             const QByteArray& password, ZipKind kind) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    QStringList names;
    for (const auto& [name, bytes] : entries) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
        names << name;
    }
    // Removing the old archive first keeps zip from adding to an existing one.
    QFile::remove(zipPath);
    // The path is made absolute because the tool runs with the temporary folder as its working
    // directory.
    const QString target = QFileInfo(zipPath).absoluteFilePath();
    QStringList args;
    QString program;
    if (kind == ZipKind::Traditional) {
        program = QStringLiteral("zip");
        args << QStringLiteral("-q");
        if (!password.isEmpty())
            args << QStringLiteral("-P") << QString::fromLatin1(password);
        args << target << names;
    } else {
        program = QStringLiteral("7zz");
        args << QStringLiteral("a") << QStringLiteral("-tzip") << QStringLiteral("-mem=AES256")
             << QStringLiteral("-p") + QString::fromLatin1(password) << target << names;
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0 && QFileInfo::exists(target);
}

QByteArray ZippedCatalogue(const QString& zipPath, const CatalogueFixture& catalogue,
                           const QByteArray& password, ZipKind kind) {
    QFile::remove(zipPath);
    // An empty result means the archive could not be made or read.
    if (!MakeZip(zipPath, {{QStringLiteral("list.xml"), CatalogueXml(catalogue)}}, password, kind))
        return {};
    QFile file(zipPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace wavelux::test
