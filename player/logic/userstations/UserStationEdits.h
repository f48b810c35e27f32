#pragma once

#include "logic/userstations/MyChannelRecord.h"
#include "platform/AppPaths.h"

#include <QImage>
#include <QString>
#include <vector>

namespace wavelux {

// What the add/edit dialog hands over. A null picture means none was chosen.
struct AddEditEntry {
    QString name;
    QString url;
    QImage picture;
};

// The dialog's checks, in the order it makes them.
enum class EntryCheck { Ok, EmptyName, NameHoldsMark, EmptyUrl };

// CR, LF and the other line separators taken out: a line break would split the
// station's line in the file.
QString StripLineBreaks(const QString& text);

// On texts already stripped: an empty name or address (blanks count as text),
// or "|" or "~" in the name, which the file's line format cannot hold.
EntryCheck CheckAddEditEntry(const QString& name, const QString& url);

// The picture the edit dialog opens with and the logo path it remembers: the
// station's own logo, or the default (then the station counts as having it).
struct EditLogoStart {
    QImage picture;
    QString oldLogoPath;
};
EditLogoStart OpenEditLogo(const QString& pathMyLogo, const MyChannelRecord& station);

// The result of an add or edit. On failure nothing is stored and the caller's
// arrays stay as they are; the error text was passed to LogError.
struct UserStationOutcome {
    bool ok = false;
    QString error;
    MyChannelRecord station; // the added station (id = old size) or the edited one
};

// Adds a station at the end: its logo is written first, then its line; when
// the line cannot be written the new logo is removed again. Main thread.
UserStationOutcome AddUserStation(const AppPaths& paths,
                                  const std::vector<MyChannelRecord>& stations,
                                  const AddEditEntry& entry);

// Edits station `id`: the new logo is written, the line replaced, and only
// then is an old logo of another name deleted. Main thread.
UserStationOutcome EditUserStation(const AppPaths& paths,
                                   const std::vector<MyChannelRecord>& stations, qint32 id,
                                   const QString& oldLogoPath, const AddEditEntry& entry);

// What the dialog asks for when its add button is pressed: an add, or an edit
// of station `editedId` that opened with the logo at `oldLogoPath`.
struct AddEditRequest {
    bool editing = false;
    qint32 editedId = -1;
    QString oldLogoPath;
    AddEditEntry entry;
};

// AddUserStation or EditUserStation, as the request says. Main thread.
UserStationOutcome SubmitAddEdit(const AppPaths& paths,
                                 const std::vector<MyChannelRecord>& stations,
                                 const AddEditRequest& request);

// The result of a delete: the stations that remain, renumbered.
struct DeleteOutcome {
    bool ok = false;
    QString error;
    std::vector<MyChannelRecord> stations;
};

// Deletes station `id`: its line first, then its own logo (unless another
// station still names that file). Main thread.
DeleteOutcome DeleteUserStation(const AppPaths& paths, const std::vector<MyChannelRecord>& stations,
                                qint32 id);

// The id of the playing user station after station `deletedId` is gone: -1
// when it was that one, one less when it stood behind it.
qint32 ActiveIdAfterDelete(qint32 activeId, qint32 deletedId);

} // namespace wavelux
