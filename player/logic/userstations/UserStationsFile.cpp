/*
 * Reads the user-station file into records and changes it one line at a time. Each writing
 * function goes through ChangeLines, which reads every line, applies one edit and writes the whole
 * file back, so line indexes serve as station ids.
 */
#include "logic/userstations/UserStationsFile.h"

#include "logic/LineFile.h"
#include "logic/LogError.h"

#include <stdexcept>

namespace wavelux {

namespace {

QString LineOf(const MyChannelRecord& station) {
    return MyChannelLine(station.name, station.url, station.img);
}

// Reads the file, lets `change` edit its lines, writes it back.
template <class Change> void ChangeLines(const QString& pathapp, Change&& change) {
    const QString path = UserStationsFilePath(pathapp);
    LineFile file = ReadLineFile(path);
    // When change throws, as RequireLine does, WriteLineFile is never reached and the file is not
    // rewritten.
    change(file.lines);
    WriteLineFile(path, file);
}

void RequireLine(const QStringList& lines, qint32 id) {
    // Checks the index before lines[id] or removeAt use it.
    if (id < 0 || id >= lines.size())
        throw std::runtime_error("the user-station file has no line " + std::to_string(id));
}

} // namespace

QString UserStationsFilePath(const QString& pathapp) {
    return pathapp + QStringLiteral("mychanel.txt");
}

std::optional<std::vector<MyChannelRecord>> LoadMyChannels(const QString& pathapp) {
    std::optional<std::vector<MyChannelRecord>> stations;
    Guarded("Загрузка своих каналовв", [&] {
        const QStringList lines = ReadLineFile(UserStationsFilePath(pathapp)).lines;
        std::vector<MyChannelRecord> read;
        read.reserve(size_t(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i)
            read.push_back(SplitMyChannelLine(qint32(i), lines[i]));
        // Assigned last, so a failure anywhere in reading leaves the result empty.
        stations = std::move(read);
    });
    return stations;
}

void AppendMyChannelLine(const QString& pathapp, const MyChannelRecord& station) {
    ChangeLines(pathapp, [&](QStringList& lines) { lines.append(LineOf(station)); });
}

void ReplaceMyChannelLine(const QString& pathapp, const MyChannelRecord& station) {
    ChangeLines(pathapp, [&](QStringList& lines) {
        RequireLine(lines, station.id);
        lines[station.id] = LineOf(station);
    });
}

void RemoveMyChannelLine(const QString& pathapp, qint32 id) {
    ChangeLines(pathapp, [&](QStringList& lines) {
        RequireLine(lines, id);
        lines.removeAt(id);
    });
}

} // namespace wavelux
