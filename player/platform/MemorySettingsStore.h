#pragma once

#include "platform/RegistryText.h"
#include "platform/SettingsStore.h"

#include <QStringList>

namespace wavelux {

// A settings key held in memory, for tests: it logs every write and can be made
// to fail one chosen write or every read. Main thread only.
class MemorySettingsStore : public SettingsStore {
public:
    bool KeyExists() const override { return exists_; }
    std::optional<RegValue> Read(const QString& name) const override;
    void Write(const QString& name, const RegValue& value) override;
    void DeleteKey() override;
    void CreateKey() override { exists_ = true; }

    // The `n`-th write from now (1 = the next) throws and stores nothing; the
    // writes after it succeed again.
    void FailAtWrite(int n) { failCountdown_ = n; }
    void SetReadsFail(bool fail) { readsFail_ = fail; }

    // Names of the successful writes, in order.
    const QStringList& WriteLog() const { return writeLog_; }
    void ClearWriteLog() { writeLog_.clear(); }
    const QList<RegEntry>& Entries() const { return entries_; }

private:
    bool exists_ = false;
    QList<RegEntry> entries_;
    QStringList writeLog_;
    int failCountdown_ = 0;
    bool readsFail_ = false;
};

} // namespace wavelux
