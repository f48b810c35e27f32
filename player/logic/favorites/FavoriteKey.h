#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace wavelux {

// XORed with each UTF-16 code of the address. With bit 30 set and every code
// below 0x10000, each number is 1073741824..1073807359: always ten digits and
// never negative, so concatenated keys of different addresses never coincide.
inline constexpr std::uint32_t FavoriteKeyMask = 0x40000000u;

// The favourites key of a medium-quality address: every character but the
// last, each written as the signed decimal of (code XOR FavoriteKeyMask), with
// no separator. One character or none gives the empty key. Any thread.
QString EncodeFavoriteKey(const QString& med);

// The same for an address held as UTF-8 bytes (the station records).
QString EncodeFavoriteKey(const QByteArray& med);

} // namespace wavelux
