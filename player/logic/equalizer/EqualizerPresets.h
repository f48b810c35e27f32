#pragma once

#include "logic/equalizer/EqualizerBands.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace wavelux {

inline constexpr int EqualizerPresetCount = 14;
// Interface line of the first preset's name; the others have fixed names.
inline constexpr int DefaultPresetLine = 33;

// One preset of the list: its index, shown name and file.
struct MyEqual {
    int id = 0;
    QString name;
    QString fname; // full path
};

// The fourteen presets in list order, their files in `pathEq` (which ends in
// "/"); the first is named `defaultName`.
std::vector<MyEqual> MakeEqualizerItems(const QString& pathEq, const QString& defaultName);

// What a preset file gave: the slider values of its first lines, in band
// order, clamped to the slider range, and when fewer than ten could be read,
// the message that says why.
struct PresetValues {
    std::vector<int> values;
    QString error; // empty when all ten were read
};

// Ten lines, each one decimal whole number, further lines ignored. A byte
// order mark chooses UTF-8 or UTF-16, else UTF-8 when valid, else
// Windows-1251; lines end with CR LF, LF or CR. Reading stops at the first
// line that is missing or not a number.
PresetValues ParsePreset(const QByteArray& bytes);

// Reads and parses the file at `path`; a file that cannot be read (missing,
// not a regular file, larger than any preset) gives no values and its
// message. The file is never written.
PresetValues ReadPresetFile(const QString& path);

} // namespace wavelux
