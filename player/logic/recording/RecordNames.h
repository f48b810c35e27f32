#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace wavelux {

// The names of recordings and the encoder's command line. The file system is
// touched only by ReserveRecordingFile. Main thread (no shared state).

// A per-track name from the title label's text: the ten characters / \ blank
// * " : | < > ? and every control character removed.
QString CleanTrackName(const QString& title);
// A whole-stream name from "station counter": blanks become "_", then the
// nine characters / \ * " : | < > ? and every control character are removed.
QString CleanStreamName(const QString& name);

// The longest start of `name` whose file name, `name` + `suffix` + ".mp3",
// fits the file system's 255 bytes; a character is never cut in half.
QString FitFileName(const QString& name, const QString& suffix = {});

struct RecordingFile {
    QString name; // the name that the file and its title tag carry
    QString path; // folder + name + ".mp3"
    // The file that was claimed, so that a file of that name put in its
    // place later is not taken for it.
    quint64 device = 0;
    quint64 inode = 0;
};

// Claims a file that does not exist yet in `folder` (a path ending in "/"):
// `name` itself when free, else `name` + "_2", "_3", ... The claimed file is
// created empty, so no later recording takes the same name. None when the
// folder cannot take a file.
std::optional<RecordingFile> ReserveRecordingFile(const QString& folder, const QString& name);

// Whether the claimed file is still there at its path: false once it or its
// folder was removed, renamed or replaced (the encoder would go on writing
// into a file nobody can reach).
bool RecordingFileInPlace(const RecordingFile& file);

// The encoder's argument vector: lame --tt <name> --alt-preset standard - <path>.
std::vector<std::string> EncoderArguments(const RecordingFile& file);

// The counter of generated names (RecordCounter) is one for both modes for
// the whole run and raised before each use.

// The title's name, or "Unknown<n>" for an empty title.
QString TrackName(const QString& title, int& RecordCounter);
// The station's name with the next counter: "Jazz Cafe" -> "Jazz_Cafe_3".
QString StreamName(const QString& station, int& RecordCounter);

} // namespace wavelux
