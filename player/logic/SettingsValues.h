#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace wavelux {

// The player's version; the settings key carries it as "version".
inline constexpr char ProgramVersion[] = "4.0.4";

// Typed readers of the settings key. Each returns `def` when the key or the
// value is missing, and also, after passing the failure to LogError, when the
// value cannot be read or has another type. Main thread only.
int RegReadInteger(const QString& name, int def);
bool RegReadBool(const QString& name, bool def);
QString RegReadString(const QString& name, const QString& def);
// Default: the current date and time.
QDateTime RegReadDateTime(const QString& name);
// The proxy password: protected binary data, or a plain string as older
// versions wrote it; none when the stored data cannot be read (the key is
// gone or does not answer), which the caller shows as an empty text.
std::optional<QString> RegReadProtectedString(const QString& name);
// Asks now for the key that opens protected value `name`, when one is stored,
// so that reading it later does not wait: the Secret Service answers through
// the event loop, which must not run while the windows are made.
void PrepareProtectedString(const QString& name);

// Typed writers: create the key when missing; throw on failure, so that a bulk
// save stops at the failing value.
void RegWriteInteger(const QString& name, int value);
void RegWriteBool(const QString& name, bool value);
void RegWriteString(const QString& name, const QString& value);
void RegWriteDateTime(const QString& name, const QDateTime& value);
// Never stored in clear: a failure to protect throws.
void RegWriteProtectedString(const QString& name, const QString& value);

// Writes "update"; a failure is passed to LogError and nothing is written.
void SaveUpdateTime(const QDateTime& time);

// First step of the start: a missing key is created with the current version;
// a key whose "version" is missing or differs is deleted and begun anew with
// it. Throws on failure.
void CheckSettingsVersion();

// A date-time as days since 1899-12-30 00:00 local time, the fraction being
// the time of day (for days before that date, the fraction still counts forward).
double ToOleDate(const QDateTime& time);
// Invalid for values that are not finite or outside the years 100 to 9999.
QDateTime FromOleDate(double days);

} // namespace wavelux
