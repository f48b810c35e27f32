/*
 * An in-memory settings key for tests: one write or every read can be made to throw, and each
 * successful write is logged by name.
 */
#include "platform/MemorySettingsStore.h"

namespace wavelux {

std::optional<RegValue> MemorySettingsStore::Read(const QString& name) const {
    if (readsFail_)
        throw SettingsStoreError("read failure injected");
    return FindEntry(entries_, name);
}

void MemorySettingsStore::Write(const QString& name, const RegValue& value) {
    // With FailAtWrite(2), the first write takes the count to 1 and succeeds. The second reaches 0
    // and throws before anything is stored.
    if (failCountdown_ > 0 && --failCountdown_ == 0)
        throw SettingsStoreError("write failure injected");
    exists_ = true;
    SetEntry(entries_, name, value);
    writeLog_.append(name);
}

void MemorySettingsStore::DeleteKey() {
    exists_ = false;
    entries_.clear();
}

} // namespace wavelux
