/*
 * Typed reads and writes of named settings in the current settings store, plus conversion between
 * QDateTime and the OLE day count stored for dates. Readers go through ReadAs, which throws on a
 * value of another type, and through Guarded, so a failure is logged and the caller's default
 * returned. Integers and booleans are stored as quint32, dates as the eight little-endian bytes of
 * a double, and protected strings as bytes sealed by the protected-secret service, with an empty
 * array for an empty string. CheckSettingsVersion clears the whole key when its stored version
 * differs from the program's.
 */
#include "logic/SettingsValues.h"

#include "logic/LogError.h"
#include "platform/Clock.h"
#include "platform/ProtectedSecret.h"
#include "platform/SettingsStore.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace wavelux {
namespace {

const QDate OleEpoch(1899, 12, 30);
constexpr qint64 MsecsPerDay = 24 * 60 * 60 * 1000;
constexpr qsizetype OleDateSize = 8;

[[noreturn]] void WrongType(const QString& name) {
    throw std::runtime_error(QStringLiteral("invalid data type for '%1'").arg(name).toStdString());
}

// Reads `name` as `T`; none when the key or the value is missing, throws when
// the value has another type.
template <class T> std::optional<T> ReadAs(const QString& name) {
    const auto value = CurrentSettingsStore().Read(name);
    if (!value)
        return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value))
        return *typed;
    WrongType(name);
}

template <class Stored, class Result, class Convert>
Result ReadGuarded(const char* place, const QString& name, Result def, Convert convert) {
    // The default stays when the key is missing and also when the read or the conversion throws,
    // since Guarded swallows the failure.
    Result result = def;
    Guarded(place, [&] {
        if (const auto stored = ReadAs<Stored>(name))
            result = convert(*stored);
    });
    return result;
}

} // namespace

int RegReadInteger(const QString& name, int def) {
    // The stored bits are reinterpreted, so 0xFFFFFFFF reads as -1, matching the cast in
    // RegWriteInteger.
    return ReadGuarded<quint32>("чтение ключа целое", name, def,
                                [](quint32 v) { return qint32(v); });
}

bool RegReadBool(const QString& name, bool def) {
    return ReadGuarded<quint32>("чтение ключа булева", name, def, [](quint32 v) { return v != 0; });
}

QString RegReadString(const QString& name, const QString& def) {
    return ReadGuarded<QString>("чтение ключа строка", name, QString(def),
                                [](const QString& v) { return v; });
}

QDateTime RegReadDateTime(const QString& name) {
    // The default is the clock's current time, so a missing or bad date reads as now.
    return ReadGuarded<QByteArray>("Проблема с чтением ключа времени", name, CurrentClock().Now(),
                                   [&name](const QByteArray& bytes) {
                                       if (bytes.size() != OleDateSize)
                                           WrongType(name);
                                       const QDateTime time = FromOleDate(
                                           qFromLittleEndian<double>(bytes.constData()));
                                       if (!time.isValid())
                                           throw std::runtime_error("date-time out of range");
                                       return time;
                                   });
}

std::optional<QString> RegReadProtectedString(const QString& name) {
    std::optional<QString> result;
    // Set before the read so that a missing key gives an empty text rather than none; none is
    // returned only when something threw.
    const bool read = Guarded("загрузка настроек", [&] {
        result = QString();
        const auto value = CurrentSettingsStore().Read(name);
        if (!value)
            return;
        // A plain string is accepted as it is; an empty byte array stands for an empty password
        // and skips the secret service.
        if (const auto* plain = std::get_if<QString>(&*value)) {
            result = *plain;
        } else if (const auto* sealed = std::get_if<QByteArray>(&*value)) {
            if (!sealed->isEmpty())
                result = QString::fromUtf8(CurrentProtectedSecret().Unprotect(*sealed));
        } else {
            WrongType(name);
        }
    });
    return read ? result : std::nullopt;
}

void PrepareProtectedString(const QString& name) {
    Guarded("загрузка настроек", [&] {
        const auto value = CurrentSettingsStore().Read(name);
        const auto* sealed = value ? std::get_if<QByteArray>(&*value) : nullptr;
        // Asks the service only when a non-empty sealed value exists, the same case in which
        // RegReadProtectedString must unprotect.
        if (sealed && !sealed->isEmpty())
            CurrentProtectedSecret().AskService();
    });
}

void RegWriteInteger(const QString& name, int value) {
    CurrentSettingsStore().Write(name, quint32(value));
}

void RegWriteBool(const QString& name, bool value) {
    CurrentSettingsStore().Write(name, quint32(value ? 1 : 0));
}

void RegWriteString(const QString& name, const QString& value) {
    CurrentSettingsStore().Write(name, value);
}

void RegWriteDateTime(const QString& name, const QDateTime& value) {
    QByteArray bytes(OleDateSize, Qt::Uninitialized);
    qToLittleEndian(ToOleDate(value), bytes.data());
    CurrentSettingsStore().Write(name, bytes);
}

void RegWriteProtectedString(const QString& name, const QString& value) {
    // An empty password needs no key, so no keyring is asked for it.
    CurrentSettingsStore().Write(
        name, value.isEmpty() ? QByteArray() : CurrentProtectedSecret().Protect(value.toUtf8()));
}

void SaveUpdateTime(const QDateTime& time) {
    Guarded("Проблема с записью update", [&] { RegWriteDateTime(QStringLiteral("update"), time); });
}

void CheckSettingsVersion() {
    SettingsStore& store = CurrentSettingsStore();
    const QString version = QStringLiteral("version");
    const QString current = QLatin1String(ProgramVersion);
    if (store.KeyExists()) {
        const bool outdated =
            !store.Read(version) || RegReadString(version, QStringLiteral("4.0.0")) != current;
        if (!outdated)
            return;
        // Deleting the key drops every other setting too, so an outdated store starts over holding
        // only the new version.
        store.DeleteKey();
    }
    store.CreateKey();
    RegWriteString(version, current);
}

double ToOleDate(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const qint64 days = OleEpoch.daysTo(local.date());
    const double fraction = double(local.time().msecsSinceStartOfDay()) / MsecsPerDay;
    // For a negative day count, the time of day is subtracted as a positive fraction. For example,
    // noon one day before the epoch gives -1.5, so the fraction's size is the time of day in
    // either direction.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime FromOleDate(double days) {
    // Years 100 to 9999, the range of the format's readers.
    if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0)
        return {};
    double whole = std::trunc(days);
    // Works on the size of the fraction, matching ToOleDate: -1.5 gives a whole part of -1 and 43
    // 200 000 ms, which is noon.
    qint64 msecs = std::llround(std::fabs(days - whole) * MsecsPerDay);
    // Rounding can reach a full day, for example 1.9999999999 gives 86 400 000 ms. That day is
    // carried into the whole part, away from zero, so the time stays below midnight.
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        whole += days >= 0 ? 1 : -1;
    }
    return QDateTime(OleEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)),
                     Qt::LocalTime);
}

} // namespace wavelux
