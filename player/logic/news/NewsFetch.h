#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace wavelux {

class NetworkClient;

inline constexpr char NewsPath[] = "/player/player_win/news_block/news_block.xml";
inline constexpr int NewsConnectTimeoutMs = 3000;
// Both fetches hold the main thread: a host that accepts and never answers
// must not freeze the window.
inline constexpr int NewsRequestTimeoutMs = 5000;

// The news document from `host` (a base address), at most 1 MiB. Nothing when
// there is no host or the request fails; the failure goes to LogError. Blocks
// for at most NewsRequestTimeoutMs; any thread.
std::optional<QByteArray> FetchNewsDocument(NetworkClient& client, const QString& host);

// The news picture at `address`, at most 2 MiB, with the same time bounds; a
// failure goes to LogError.
std::optional<QByteArray> FetchNewsPicture(NetworkClient& client, const QString& address);

} // namespace wavelux
