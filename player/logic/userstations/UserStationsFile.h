#pragma once

#include "logic/userstations/MyChannelRecord.h"

#include <QString>
#include <optional>
#include <vector>

namespace wavelux {

// The user-station file "mychanel.txt" in the data folder: one station a line,
// CR LF after each, in the encoding it was read in (a missing file, and its
// folder, is created empty). Each step reads the whole file, changes it and
// replaces it as a whole; failures throw std::runtime_error and leave the
// file as it was. Main thread, except LoadMyChannels.

QString UserStationsFilePath(const QString& pathapp);

// Every station of the file, ids = line indexes. Reports a failure to
// LogError and gives nothing then. Safe on a worker thread: it touches only
// the file.
std::optional<std::vector<MyChannelRecord>> LoadMyChannels(const QString& pathapp);

// The line of `station` appended at the end.
void AppendMyChannelLine(const QString& pathapp, const MyChannelRecord& station);

// Line `station.id` replaced by the station's line.
void ReplaceMyChannelLine(const QString& pathapp, const MyChannelRecord& station);

// Line `id` deleted.
void RemoveMyChannelLine(const QString& pathapp, qint32 id);

} // namespace wavelux
