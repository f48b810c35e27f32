#pragma once

#include "platform/ProcessWide.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <variant>

namespace wavelux {

// A typed value as the registry keeps it: REG_SZ, REG_DWORD, REG_BINARY.
using RegValue = std::variant<QString, quint32, QByteArray>;

// Thrown by a store when the backing storage cannot be read or written.
class SettingsStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The player's one settings key: typed named values. Value names are matched
// without regard to case. Every call is a complete access of its own; nothing
// stays open between calls. Main thread only.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual bool KeyExists() const = 0;
    // The value, or none when the key or the value is missing.
    virtual std::optional<RegValue> Read(const QString& name) const = 0;
    // Creates the key when it is missing.
    virtual void Write(const QString& name, const RegValue& value) = 0;
    // Removes the key with all its values; nothing happens when it is missing.
    virtual void DeleteKey() = 0;
    virtual void CreateKey() = 0;
};

// The store in use: the registry file unless a test installed another.
template <> SettingsStore& DefaultInstance<SettingsStore>();
inline SettingsStore& CurrentSettingsStore() {
    return Current<SettingsStore>();
}

} // namespace wavelux
