/*
 * Carries out the add, edit and delete of user stations, keeping the station file and the logo
 * folder in step. Add and edit share PlaceLogo for the picture and Attempt for turning an
 * exception into a logged, failed outcome. A new logo is written before the file line, and an old
 * logo is removed only after the line change succeeded; a just-written logo is deleted again when
 * the line write throws. Delete returns the remaining list renumbered, so ids stay equal to line
 * indexes.
 */
#include "logic/userstations/UserStationEdits.h"

#include "logic/LogError.h"
#include "logic/userstations/MyLogos.h"
#include "logic/userstations/UserStationsFile.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace wavelux {

namespace {

constexpr auto AddEditPlace = "добавить редактировать клик";

QString Default() {
    return QString::fromLatin1(DefaultMyLogo);
}

bool NamedByOther(const std::vector<MyChannelRecord>& stations, qint32 id, const QString& img) {
    return std::any_of(stations.begin(), stations.end(),
                       [&](const MyChannelRecord& s) { return s.id != id && s.img == img; });
}

// Chooses the logo file name and writes the picture under it when it is the
// station's own. `keepsDefault`: an edited station that had the default.
QString PlaceLogo(const AppPaths& paths, const std::vector<MyChannelRecord>& stations, qint32 ownId,
                  bool keepsDefault, const AddEditEntry& entry) {
    // No chosen picture, or an edited station that opened with the default, gives the default name
    // and writes nothing.
    if (entry.picture.isNull() || keepsDefault)
        return Default();
    const QString img = ChooseLogoFileName(entry.name, stations, ownId);
    WriteMyLogo(paths.PathMyLogo, img, entry.picture);
    return img;
}

// Runs `work`; a failure becomes the outcome's error and goes to LogError.
template <class Work> UserStationOutcome Attempt(Work&& work) {
    UserStationOutcome outcome;
    try {
        // ok is set only after work returns, so any exception leaves it false.
        outcome.station = work();
        outcome.ok = true;
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
        LogError(QString::fromUtf8(AddEditPlace), outcome.error);
    }
    return outcome;
}

} // namespace

QString StripLineBreaks(const QString& text) {
    QString out = text;
    out.removeIf([](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar(0x85) || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
    return out;
}

EntryCheck CheckAddEditEntry(const QString& name, const QString& url) {
    // The checks run in the enum's order, so an empty name together with an empty address reports
    // EmptyName.
    if (name.isEmpty())
        return EntryCheck::EmptyName;
    if (name.contains(u'|') || name.contains(u'~'))
        return EntryCheck::NameHoldsMark;
    if (url.isEmpty())
        return EntryCheck::EmptyUrl;
    return EntryCheck::Ok;
}

EditLogoStart OpenEditLogo(const QString& pathMyLogo, const MyChannelRecord& station) {
    if (QImage own = ReadMyLogo(pathMyLogo, station.img); !own.isNull())
        return {std::move(own), MyLogoPath(pathMyLogo, station.img)};
    // When the own logo cannot be read, the default path is returned, and EditUserStation then
    // treats the station as keeping the default.
    return {ReadMyLogo(pathMyLogo, Default()), pathMyLogo + Default()};
}

UserStationOutcome AddUserStation(const AppPaths& paths,
                                  const std::vector<MyChannelRecord>& stations,
                                  const AddEditEntry& entry) {
    return Attempt([&] {
        // The new id equals the old size because that is the index the appended line will have.
        MyChannelRecord station{qint32(stations.size()), entry.name, {}, entry.url.toUtf8()};
        station.img = PlaceLogo(paths, stations, station.id, false, entry);
        try {
            AppendMyChannelLine(paths.Pathapp, station);
        } catch (...) {
            // DeleteMyLogo leaves a default name alone, so this removes only a file this add
            // wrote.
            DeleteMyLogo(paths.PathMyLogo, station.img);
            throw;
        }
        return station;
    });
}

UserStationOutcome EditUserStation(const AppPaths& paths,
                                   const std::vector<MyChannelRecord>& stations, qint32 id,
                                   const QString& oldLogoPath, const AddEditEntry& entry) {
    return Attempt([&] {
        if (id < 0 || size_t(id) >= stations.size())
            throw std::runtime_error("no user station " + std::to_string(id));
        const MyChannelRecord& old = stations[size_t(id)];
        // Only the file name of the remembered path is compared, so the default path from
        // OpenEditLogo gives true.
        const bool hadDefault = QFileInfo(oldLogoPath).fileName() == Default();
        MyChannelRecord station{id, entry.name, {}, entry.url.toUtf8()};
        station.img = PlaceLogo(paths, stations, id, hadDefault, entry);
        // False when the picture went into the station's existing name or the default, so the
        // rollback removes only a file this edit created.
        const bool newFile = station.img != old.img && station.img != Default();
        try {
            ReplaceMyChannelLine(paths.Pathapp, station);
        } catch (...) {
            if (newFile)
                DeleteMyLogo(paths.PathMyLogo, station.img);
            throw;
        }
        // Runs only after the line is stored; the old file stays when another station still names
        // it or when the station kept the default.
        if (!hadDefault && old.img != station.img && !NamedByOther(stations, id, old.img))
            DeleteMyLogo(paths.PathMyLogo, old.img);
        return station;
    });
}

UserStationOutcome SubmitAddEdit(const AppPaths& paths,
                                 const std::vector<MyChannelRecord>& stations,
                                 const AddEditRequest& request) {
    return request.editing ? EditUserStation(paths, stations, request.editedId, request.oldLogoPath,
                                             request.entry)
                           : AddUserStation(paths, stations, request.entry);
}

DeleteOutcome DeleteUserStation(const AppPaths& paths, const std::vector<MyChannelRecord>& stations,
                                qint32 id) {
    DeleteOutcome outcome;
    try {
        if (id < 0 || size_t(id) >= stations.size())
            throw std::runtime_error("no user station " + std::to_string(id));
        // The line goes before the logo: a failed line removal throws and leaves the logo on disk.
        RemoveMyChannelLine(paths.Pathapp, id);
        const QString img = stations[size_t(id)].img;
        if (!NamedByOther(stations, id, img))
            DeleteMyLogo(paths.PathMyLogo, img);
        for (const MyChannelRecord& s : stations) {
            if (s.id == id)
                continue;
            outcome.stations.push_back(s);
            // Ids are renumbered to list positions: deleting id 1 of ids 0, 1, 2 gives ids 0 and
            // 1, with the old 2 becoming 1.
            outcome.stations.back().id = qint32(outcome.stations.size() - 1);
        }
        outcome.ok = true;
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
        // On failure the input list is returned unchanged, so the caller can assign
        // outcome.stations either way.
        outcome.stations = stations;
    }
    return outcome;
}

qint32 ActiveIdAfterDelete(qint32 activeId, qint32 deletedId) {
    if (activeId == deletedId)
        return -1;
    // With deleted id 2: active 5 becomes 4, active 1 stays 1, and active 2 becomes -1.
    return activeId > deletedId ? activeId - 1 : activeId;
}

} // namespace wavelux
