/*
 * Builds a favourites key by writing each UTF-16 code, masked, as decimal digits.
 */
#include "logic/favorites/FavoriteKey.h"

namespace wavelux {

QString EncodeFavoriteKey(const QString& med) {
    QString key;
    // The last character is skipped; for "AB" the key is "1073741889", that is 0x41 XOR the mask.
    for (qsizetype i = 0; i + 1 < med.size(); ++i) {
        const auto code = std::uint32_t(med[i].unicode());
        key += QString::number(std::int32_t(code ^ FavoriteKeyMask));
    }
    return key;
}

QString EncodeFavoriteKey(const QByteArray& med) {
    return EncodeFavoriteKey(QString::fromUtf8(med));
}

} // namespace wavelux
