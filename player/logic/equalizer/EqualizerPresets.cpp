/*
 * Turns the fixed preset table into list items with full file paths, and reads preset files into
 * band slider values. ReadPresetFile caps the bytes read, then hands them to ParsePreset.
 * ParsePreset decodes the lines and stops at the first bad or missing band, keeping the values
 * read before it.
 */
#include "logic/equalizer/EqualizerPresets.h"

#include "logic/LineFile.h"
#include "platform/UserFile.h"

#include <algorithm>
#include <exception>

namespace wavelux {

namespace {

// A preset is ten short lines; this is room for any notes after them, and no
// more is read.
constexpr qint64 MaxPresetBytes = 64 * 1024;

// One row of the preset table: the shown name and the file name inside the preset folder.
struct PresetEntry {
    const char* name; // null: the interface line
    const char* file;
};

// The index in this table is the preset's id; the first row takes the caller's default name.
const PresetEntry kPresets[EqualizerPresetCount] = {
    {nullptr, "default.txt"},
    {"Classical", "classical.txt"},
    {"Club", "club.txt"},
    {"Dance", "dance.txt"},
    {"Fullbass", "fullbass.txt"},
    {"Fullbasstremble", "fullbasstremble.txt"},
    {"Largehall", "largehall.txt"},
    {"Live", "live.txt"},
    {"Party", "party.txt"},
    {"Pop", "pop.txt"},
    {"Reggae", "reggae.txt"},
    {"Rock", "rock.txt"},
    {"Ska", "ska.txt"},
    {"Softrock", "softrock.txt"},
};

// A decimal whole number with optional sign and surrounding blanks, within
// 32 bits.
bool ReadWholeNumber(const QString& line, int& value) {
    const QString text = line.trimmed();
    if (text.isEmpty())
        return false;
    // A sign is allowed only as the first character, so "+" or "-" alone passes here but fails in
    // toInt.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isDigit() && !(i == 0 && (text[i] == u'-' || text[i] == u'+')))
            return false;
    bool ok = false;
    // toInt reports failure for values beyond 32 bits, such as "99999999999", so no truncated
    // number is returned.
    value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

std::vector<MyEqual> MakeEqualizerItems(const QString& pathEq, const QString& defaultName) {
    std::vector<MyEqual> items;
    items.reserve(EqualizerPresetCount);
    for (int id = 0; id < EqualizerPresetCount; ++id) {
        const PresetEntry& entry = kPresets[id];
        items.push_back({id, entry.name ? QString::fromLatin1(entry.name) : defaultName,
                         pathEq + QString::fromLatin1(entry.file)});
    }
    return items;
}

PresetValues ParsePreset(const QByteArray& bytes) {
    PresetValues result;
    QStringList lines;
    try {
        // A decoding failure becomes the error message, with no values.
        lines = DecodeLineFile(bytes).lines;
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    for (int band = 0; band < EqualizerBandCount; ++band) {
        if (band >= lines.size()) {
            // The band is counted from 0, so a file with seven lines gives "(7)" and keeps seven
            // values.
            result.error = QStringLiteral("List index out of bounds (%1)").arg(band);
            return result;
        }
        int value = 0;
        if (!ReadWholeNumber(lines[band], value)) {
            result.error = QStringLiteral("'%1' is not a valid integer value").arg(lines[band]);
            return result;
        }
        // Out-of-range numbers are kept but pulled into the slider range: 40 becomes 30, and -3
        // becomes 0.
        result.values.push_back(std::clamp(value, EqualizerSliderMinimum, EqualizerSliderMaximum));
    }
    return result;
}

PresetValues ReadPresetFile(const QString& path) {
    try {
        // An empty result from ReadUserFile falls through to the "No such file" message; other
        // read failures arrive as UserFileError.
        if (const auto bytes = ReadUserFile(path, MaxPresetBytes))
            return ParsePreset(*bytes);
    } catch (const UserFileError& e) {
        return {{}, QStringLiteral("Cannot open file: %1").arg(QString::fromUtf8(e.what()))};
    }
    return {{}, QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path)};
}

} // namespace wavelux
