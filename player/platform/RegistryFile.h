#pragma once

#include "platform/RegistryText.h"
#include "platform/SettingsStore.h"

#include <optional>
#include <sys/types.h>

namespace wavelux {

// The settings key kept as a registry-export text file. The file is parsed
// once and read again only when it changed on disk; every write replaces it
// atomically, and later reads see it. A file that cannot be read (not a
// regular file, too large, not a registry export) counts as no key and is
// moved aside, never overwritten, before the first write. Main thread only.
class RegistryFile : public SettingsStore {
public:
    // $XDG_CONFIG_HOME/Wavelux/wavelux.reg
    static QString DefaultPath();
    // What an unreadable file is renamed to: the path with this after it.
    static constexpr char UnreadableSuffix[] = ".unreadable";

    explicit RegistryFile(QString path = DefaultPath());

    const QString& Path() const { return path_; }
    // Where an unreadable file was moved to; empty while none was.
    const QString& KeptAsidePath() const { return keptAside_; }

    bool KeyExists() const override;
    std::optional<RegValue> Read(const QString& name) const override;
    void Write(const QString& name, const RegValue& value) override;
    void DeleteKey() override;
    void CreateKey() override;

private:
    // What was at the path when it was last looked at.
    struct Stamp {
        int error = 0;     // of stat(), which follows a link; 0 when a file is there
        int linkError = 0; // of lstat(), which does not
        ino_t linkInode = 0;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        mode_t mode = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    enum class State { Missing, Read, Unreadable };
    struct Snapshot {
        Stamp stamp;
        State state = State::Missing;
        QList<RegEntry> entries;
    };

    Stamp TakeStamp() const;
    const Snapshot& Current() const;
    void Save(const QList<RegEntry>& entries);

    QString path_;
    QString keptAside_;
    mutable std::optional<Snapshot> snapshot_;
};

} // namespace wavelux
