#pragma once

#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace wavelux {

using RegEntry = std::pair<QString, RegValue>;

// The text form of a registry export, limited to the player's one key.
// Thread-safe (pure functions).
inline constexpr char RegistryHeaderLine[] = "Windows Registry Editor Version 5.00";
inline constexpr char OldRegistryHeaderLine[] = "REGEDIT4";
inline constexpr char RegistryKeyLine[] = "[HKEY_CURRENT_USER\\Software\\Wavelux\\wavelux]";

// Values of the player's key in file order; a later line of the same name
// replaces an earlier one. Lines that do not parse are skipped. The text is
// UTF-8, or UTF-16 after its byte-order mark (either end first).
// `recognised` says whether the text is a registry export at all: blank, or
// holding a header, a key line or a value line.
QList<RegEntry> ParseRegistryText(const QByteArray& text, bool* recognised = nullptr);

QByteArray SerializeRegistryText(const QList<RegEntry>& entries);

// Value names are matched without regard to case, as the registry does.
std::optional<RegValue> FindEntry(const QList<RegEntry>& entries, const QString& name);
// Replaces the value of that name in place, or appends it.
void SetEntry(QList<RegEntry>& entries, const QString& name, const RegValue& value);

} // namespace wavelux
