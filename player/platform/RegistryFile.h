#pragma once

#include "platform/SettingsStore.h"

namespace wavelux {

// The settings key kept as a registry-export text file. Each call reads the
// whole file or replaces it atomically; no handle stays open. Main thread only.
class RegistryFile : public SettingsStore {
public:
    // $XDG_CONFIG_HOME/Wavelux/wavelux.reg
    static QString DefaultPath();

    explicit RegistryFile(QString path = DefaultPath());

    const QString& Path() const { return path_; }

    bool KeyExists() const override;
    std::optional<RegValue> Read(const QString& name) const override;
    void Write(const QString& name, const RegValue& value) override;
    void DeleteKey() override;
    void CreateKey() override;

private:
    QByteArray Load() const;
    void Save(const QByteArray& text);

    QString path_;
};

} // namespace wavelux
