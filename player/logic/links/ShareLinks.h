#pragma once

#include <QString>

namespace wavelux {

// The text that every share page is given, in every language.
inline constexpr char ShareText[] =
    "Программа для прослушивания интернет радио на компьютере | Радио онлайн";

enum class ShareService { Facebook, Google, Vk, Odnoklassniki, Twitter, Mail };

// The share page of `service` on its base address `base` for the shared page
// `page`, with the service's fixed path and query keys in their order. Empty
// when either address is missing.
QString ShareLinkAddress(ShareService service, const QString& base, const QString& page);

} // namespace wavelux
