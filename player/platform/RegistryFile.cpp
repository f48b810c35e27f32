#include "platform/RegistryFile.h"

#include "platform/RegistryText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace wavelux {
namespace {

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason) {
    throw SettingsStoreError(QStringLiteral("%1 %2: %3").arg(what, path, reason).toStdString());
}

} // namespace

template <> SettingsStore& DefaultInstance<SettingsStore>() {
    static RegistryFile file;
    return file;
}

QString RegistryFile::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Wavelux/wavelux.reg");
}

RegistryFile::RegistryFile(QString path)
    : path_(std::move(path)) {}

bool RegistryFile::KeyExists() const {
    return QFileInfo(path_).isFile();
}

std::optional<RegValue> RegistryFile::Read(const QString& name) const {
    return FindEntry(ParseRegistryText(Load()), name);
}

void RegistryFile::Write(const QString& name, const RegValue& value) {
    auto entries = ParseRegistryText(Load());
    SetEntry(entries, name, value);
    Save(SerializeRegistryText(entries));
}

void RegistryFile::DeleteKey() {
    QFile file(path_);
    if (file.exists() && !file.remove())
        Fail(QStringLiteral("cannot delete"), path_, file.errorString());
}

void RegistryFile::CreateKey() {
    if (!KeyExists())
        Save(SerializeRegistryText({}));
}

QByteArray RegistryFile::Load() const {
    QFile file(path_);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read"), path_, file.errorString());
    return file.readAll();
}

void RegistryFile::Save(const QByteArray& text) {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        Fail(QStringLiteral("cannot create the folder of"), path_, QStringLiteral("mkpath failed"));
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        Fail(QStringLiteral("cannot write"), path_, file.errorString());
}

} // namespace wavelux
