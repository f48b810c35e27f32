/*
 * Unit tests for the typed settings readers and writers in SettingsValues. They cover integers and
 * bools kept as dwords, strings kept as text, update times kept as eight-byte OLE dates, the
 * settings version check, and passwords sealed through ProtectedSecret. Before each test, init
 * installs a fresh MemorySettingsStore as the SettingsStore and a ProtectedSecret with its key
 * file in the temporary folder. A ManualClock is installed once for the whole case, so reader
 * defaults that fall back to the clock can be compared exactly. A reader that meets a wrong kind
 * or a failing store returns its default and writes a failure report as a debug message, which
 * ExpectFailure anticipates. The version-check test runs against a real RegistryFile instead of
 * the memory store.
 */
#include "logic/SettingsValues.h"
#include "platform/Clock.h"
#include "platform/MemorySettingsStore.h"
#include "platform/ProtectedSecret.h"
#include "platform/RegistryFile.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace wavelux;

// These registrations let rows carry a value, a possibly missing value, and a whole list of
// entries.
Q_DECLARE_METATYPE(wavelux::RegValue)
using OptionalValue = std::optional<wavelux::RegValue>;
Q_DECLARE_METATYPE(OptionalValue)
using Entries = QList<wavelux::RegEntry>;
Q_DECLARE_METATYPE(Entries)

namespace {

// The one value name shared by the integer, bool and string reader tests.
const QString kName = QStringLiteral("one3");

// Expects exactly one failure report with this place text.
void ExpectFailure(const char* place) {
    // The pattern anchors the place text at the start, escaped so its characters match literally,
    // and then requires " : ". QtTest fails the test if the ignored message never arrives.
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(u'^' + QRegularExpression::escape(QString::fromUtf8(place)) +
                                       QStringLiteral(" : ")));
}

// Gives the eight bytes of a double with the low byte first, the form RegReadDateTime expects.
// Uninitialized is fine because all eight bytes are overwritten.
QByteArray DoubleBytes(double value) {
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Builds a local-time QDateTime, the zone the OLE conversions work in.
QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

// Test slots run by QtTest; init and cleanup wrap every one of them.
class TestSettingsValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void readString_data();
    void readString();
    void readersGiveDefaultWhenStoreFails();
    void writersStoreTheirTypes();

    void oleDate_data();
    void oleDate();
    void oleDateRoundTripsToTheMillisecond();
    void oleDateRejectsNonsense_data();
    void oleDateRejectsNonsense();
    void readDateTime_data();
    void readDateTime();
    void saveUpdateTime();
    void saveUpdateTimeFailureWritesNothing();

    void versionCheck_data();
    void versionCheck();
    void versionCheckFailureThrows();

    void password_data();
    void password();
    void passwordProtectedRoundTrip();
    void passwordFromAnotherKeyIsEmpty();
    void emptyPasswordNeedsNoKey();
    void passwordIsNeverWrittenInClear();

private:
    // Holds the config folder and the key files for the whole case.
    QTemporaryDir dir_;
    std::unique_ptr<MemorySettingsStore> store_;
    // While this object lives, store_ is the installed SettingsStore, and resetting it uninstalls
    // the store.
    std::unique_ptr<ScopedInstance<SettingsStore>> storeInstalled_;
    std::unique_ptr<ProtectedSecret> secret_;
    std::unique_ptr<ScopedInstance<ProtectedSecret>> secretInstalled_;
    // A clock fixed at a known instant, so a reader that falls back to "now" gives a value the
    // test can compare.
    ManualClock clock_{Local(2026, 3, 1, 9, 30)};
    std::unique_ptr<ScopedInstance<Clock>> clockInstalled_;
};

void TestSettingsValues::initTestCase() {
    // This filter turns on debug messages for wavelux.errors, so failure reports are emitted and
    // ExpectFailure can match them.
    QLoggingCategory::setFilterRules(QStringLiteral("wavelux.errors.debug=true"));
    // Pointing XDG_CONFIG_HOME into the temporary folder keeps any default settings path away from
    // the user's real config.
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    clockInstalled_ = std::make_unique<ScopedInstance<Clock>>(clock_);
}

// A fresh store and a fresh secret for each test, so no value or key carries over from the one
// before.
void TestSettingsValues::init() {
    store_ = std::make_unique<MemorySettingsStore>();
    storeInstalled_ = std::make_unique<ScopedInstance<SettingsStore>>(*store_);
    ProtectedSecret::Options options;
    options.useSecretService = false;
    options.keyFilePath = dir_.filePath(QStringLiteral("key/wavelux.key"));
    secret_ = std::make_unique<ProtectedSecret>(options);
    secretInstalled_ = std::make_unique<ScopedInstance<ProtectedSecret>>(*secret_);
}

// The installs are dropped first, so when the next init replaces store_ and secret_, nothing still
// points at the old objects.
void TestSettingsValues::cleanup() {
    secretInstalled_.reset();
    storeInstalled_.reset();
}

void TestSettingsValues::readInteger_data() {
    QTest::addColumn<OptionalValue>("stored");
    QTest::addColumn<int>("def");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("missing") << OptionalValue() << 15 << 15 << false;
    QTest::newRow("stored") << OptionalValue(quint32(22)) << 15 << 22 << false;
    // The dword 0xffffffe1 read as int is -31 in two's complement.
    QTest::newRow("negative") << OptionalValue(quint32(-31)) << 0 << -31 << false;
    QTest::newRow("largest") << OptionalValue(quint32(0x7fffffff)) << 0 << 0x7fffffff << false;
    // A string is not converted, even when it holds digits: the default is returned and a failure
    // is reported.
    QTest::newRow("string one3") << OptionalValue(QStringLiteral("22")) << 15 << 15 << true;
    QTest::newRow("binary") << OptionalValue(QByteArray(4, '\1')) << 15 << 15 << true;
}

void TestSettingsValues::readInteger() {
    QFETCH(OptionalValue, stored);
    QFETCH(int, def);
    QFETCH(int, expected);
    QFETCH(bool, fails);
    if (stored)
        store_->Write(kName, *stored);
    if (fails)
        ExpectFailure("чтение ключа целое");
    QCOMPARE(RegReadInteger(kName, def), expected);
}

void TestSettingsValues::readBool_data() {
    QTest::addColumn<OptionalValue>("stored");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("missing, default true") << OptionalValue() << true << true << false;
    QTest::newRow("missing, default false") << OptionalValue() << false << false << false;
    QTest::newRow("zero") << OptionalValue(quint32(0)) << true << false << false;
    QTest::newRow("one") << OptionalValue(quint32(1)) << false << true << false;
    // Any non-zero dword is true, even one with only the top bit set.
    QTest::newRow("any non-zero") << OptionalValue(quint32(0x80000000)) << false << true << false;
    // The string "1" is a wrong kind for a bool, so the default false is returned with a failure
    // report.
    QTest::newRow("string true") << OptionalValue(QStringLiteral("1")) << false << false << true;
}

void TestSettingsValues::readBool() {
    QFETCH(OptionalValue, stored);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QFETCH(bool, fails);
    if (stored)
        store_->Write(kName, *stored);
    if (fails)
        ExpectFailure("чтение ключа булева");
    QCOMPARE(RegReadBool(kName, def), expected);
}

void TestSettingsValues::readString_data() {
    QTest::addColumn<OptionalValue>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("missing") << OptionalValue() << QStringLiteral("ru") << false;
    QTest::newRow("stored") << OptionalValue(QStringLiteral("en")) << QStringLiteral("en") << false;
    // A stored empty string is returned as empty rather than replaced by the default, so empty and
    // missing stay different.
    QTest::newRow("stored empty") << OptionalValue(QString()) << QString() << false;
    QTest::newRow("dword") << OptionalValue(quint32(1)) << QStringLiteral("ru") << true;
}

void TestSettingsValues::readString() {
    QFETCH(OptionalValue, stored);
    QFETCH(QString, expected);
    QFETCH(bool, fails);
    if (stored)
        store_->Write(kName, *stored);
    if (fails)
        ExpectFailure("чтение ключа строка");
    QCOMPARE(RegReadString(kName, QStringLiteral("ru")), expected);
}

// SetReadsFail makes every store read fail. Each reader reports once and gives its default, and
// for the date-time reader that default is the clock's now.
void TestSettingsValues::readersGiveDefaultWhenStoreFails() {
    store_->Write(kName, quint32(3));
    store_->SetReadsFail(true);
    ExpectFailure("чтение ключа целое");
    QCOMPARE(RegReadInteger(kName, 15), 15);
    ExpectFailure("чтение ключа булева");
    QCOMPARE(RegReadBool(kName, true), true);
    ExpectFailure("чтение ключа строка");
    QCOMPARE(RegReadString(kName, QStringLiteral("x")), QStringLiteral("x"));
    ExpectFailure("Проблема с чтением ключа времени");
    QCOMPARE(RegReadDateTime(kName), clock_.Now());
}

// An int goes out as its dword bit pattern (-31 becomes 0xffffffe1), a bool as dword 1 or 0, and a
// string as text. The entries keep the order they were written in.
void TestSettingsValues::writersStoreTheirTypes() {
    RegWriteInteger(QStringLiteral("lleft"), -31);
    RegWriteBool(QStringLiteral("zakr"), true);
    RegWriteBool(QStringLiteral("sstate"), false);
    RegWriteString(QStringLiteral("lang"), QStringLiteral("en"));
    const Entries expected{{QStringLiteral("lleft"), quint32(0xffffffe1)},
                           {QStringLiteral("zakr"), quint32(1)},
                           {QStringLiteral("sstate"), quint32(0)},
                           {QStringLiteral("lang"), QStringLiteral("en")}};
    QVERIFY(store_->Entries() == expected);
}

void TestSettingsValues::oleDate_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<double>("days");
    // An OLE date counts days from local midnight on the epoch day, and its fraction is the time
    // of day: two days later is 2.0, noon adds .5, 18:00 adds .75.
    QTest::newRow("epoch") << Local(1899, 12, 30) << 0.0;
    QTest::newRow("1900-01-01") << Local(1900, 1, 1) << 2.0;
    QTest::newRow("2026-12-15 noon") << Local(2026, 12, 15, 12) << 46371.5;
    QTest::newRow("2000-01-01 18:00") << Local(2000, 1, 1, 18) << 36526.75;
    // Before the epoch the whole part is negative but the fraction still counts forward through
    // the day. So 06:00 of the day before is -1.25, where a plain linear count would give -0.75.
    QTest::newRow("before the epoch") << Local(1899, 12, 29, 6) << -1.25;
}

void TestSettingsValues::oleDate() {
    QFETCH(QDateTime, time);
    QFETCH(double, days);
    // Each row is checked in both directions.
    QCOMPARE(ToOleDate(time), days);
    QCOMPARE(FromOleDate(days), time);
}

// Milliseconds must survive the trip through a double, both 999 ms just before midnight and a
// single 1 ms.
void TestSettingsValues::oleDateRoundTripsToTheMillisecond() {
    const QDateTime times[] = {Local(2026, 12, 15, 23, 59, 59, 999), Local(1970, 1, 1, 0, 0, 0, 1),
                               Local(2038, 1, 19, 3, 14, 7, 500)};
    for (const QDateTime& time : times)
        QCOMPARE(FromOleDate(ToOleDate(time)), time);
}

void TestSettingsValues::oleDateRejectsNonsense_data() {
    QTest::addColumn<double>("days");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    // NaN, infinity, a huge count and the day counts named by the last two row tags must all give
    // an invalid QDateTime rather than a wrapped or clamped time.
    QTest::newRow("huge") << 1e300;
    QTest::newRow("year 10000") << 2958466.0;
    QTest::newRow("before year 100") << -657435.0;
}

void TestSettingsValues::oleDateRejectsNonsense() {
    QFETCH(double, days);
    QVERIFY(!FromOleDate(days).isValid());
}

void TestSettingsValues::readDateTime_data() {
    QTest::addColumn<OptionalValue>("stored");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<bool>("fails");
    // The clock's fixed now is the fallback that every row without a usable value expects.
    const QDateTime now = clock_.Now();
    QTest::newRow("missing") << OptionalValue() << now << false;
    QTest::newRow("stored") << OptionalValue(DoubleBytes(46371.5)) << Local(2026, 12, 15, 12)
                            << false;
    // Seven or nine bytes are rejected, as are a NaN double, a string and a dword. Each gives now
    // plus one failure report.
    QTest::newRow("seven bytes") << OptionalValue(DoubleBytes(46371.5).left(7)) << now << true;
    QTest::newRow("nine bytes") << OptionalValue(DoubleBytes(46371.5) + '\0') << now << true;
    QTest::newRow("not a number") << OptionalValue(
                                         DoubleBytes(std::numeric_limits<double>::quiet_NaN()))
                                  << now << true;
    QTest::newRow("string") << OptionalValue(QStringLiteral("2026-12-15")) << now << true;
    QTest::newRow("dword") << OptionalValue(quint32(46371)) << now << true;
}

void TestSettingsValues::readDateTime() {
    QFETCH(OptionalValue, stored);
    QFETCH(QDateTime, expected);
    QFETCH(bool, fails);
    if (stored)
        store_->Write(QStringLiteral("update"), *stored);
    if (fails)
        ExpectFailure("Проблема с чтением ключа времени");
    QCOMPARE(RegReadDateTime(QStringLiteral("update")), expected);
}

// SaveUpdateTime stores eight binary bytes, and RegReadDateTime turns them back into the same
// local time.
void TestSettingsValues::saveUpdateTime() {
    SaveUpdateTime(Local(2026, 12, 15, 12));
    QVERIFY(store_->Read(QStringLiteral("update")) ==
            RegValue(QByteArray("\x00\x00\x00\x00\x70\xa4\xe6\x40", 8)));
    QCOMPARE(RegReadDateTime(QStringLiteral("update")), Local(2026, 12, 15, 12));
}

void TestSettingsValues::saveUpdateTimeFailureWritesNothing() {
    // With a write set to fail, SaveUpdateTime reports the failure instead of throwing and leaves
    // no update value behind.
    store_->FailAtWrite(1);
    ExpectFailure("Проблема с записью update");
    SaveUpdateTime(Local(2026, 12, 15, 12));
    QVERIFY(!store_->Read(QStringLiteral("update")));
}

void TestSettingsValues::versionCheck_data() {
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<Entries>("before");
    QTest::addColumn<Entries>("after");
    const RegEntry current{QStringLiteral("version"), QStringLiteral("4.0.4")};
    const RegEntry volume{QStringLiteral("vvol"), quint32(5)};
    // Every row that lacks the exact text version "4.0.4" ends with a key holding only the version
    // entry, so other values such as vvol are wiped. Only the up-to-date row keeps them.
    QTest::newRow("no key") << false << Entries{} << Entries{current};
    QTest::newRow("empty key") << true << Entries{} << Entries{current};
    QTest::newRow("4.0.3") << true
                           << Entries{{QStringLiteral("version"), QStringLiteral("4.0.3")}, volume}
                           << Entries{current};
    QTest::newRow("no version") << true << Entries{volume} << Entries{current};
    QTest::newRow("dword version")
        << true << Entries{{QStringLiteral("version"), quint32(404)}, volume} << Entries{current};
    // A trailing blank is not trimmed, so "4.0.4 " does not count as current.
    QTest::newRow("trailing blank")
        << true << Entries{volume, {QStringLiteral("version"), QStringLiteral("4.0.4 ")}}
        << Entries{current};
    QTest::newRow("up to date") << true << Entries{volume, current} << Entries{volume, current};
}

void TestSettingsValues::versionCheck() {
    QFETCH(bool, keyExists);
    QFETCH(Entries, before);
    QFETCH(Entries, after);
    // Against the real file, as the player keeps it.
    QTemporaryDir dir;
    RegistryFile file(dir.filePath(QStringLiteral("wavelux.reg")));
    ScopedInstance<SettingsStore> installed(file);
    if (keyExists)
        file.CreateKey();
    for (const auto& [name, value] : before)
        file.Write(name, value);
    // Only the dword row makes the string read of version report a failure.
    if (QTest::currentDataTag() == QLatin1String("dword version"))
        ExpectFailure("чтение ключа строка");
    CheckSettingsVersion();
    // The key exists afterwards even in the row where there was none before.
    QVERIFY(file.KeyExists());
    QFile raw(file.Path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(ParseRegistryText(raw.readAll()) == after);
}

// Unlike the readers, CheckSettingsVersion lets a failed write escape as SettingsStoreError.
void TestSettingsValues::versionCheckFailureThrows() {
    store_->CreateKey();
    store_->FailAtWrite(1);
    QVERIFY_THROWS_EXCEPTION(SettingsStoreError, CheckSettingsVersion());
}

void TestSettingsValues::password_data() {
    QTest::addColumn<OptionalValue>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("missing") << OptionalValue() << QString() << false;
    QTest::newRow("plain string of older versions")
        << OptionalValue(QStringLiteral("s3cr\"t\\")) << QStringLiteral("s3cr\"t\\") << false;
    // Binary that cannot be opened, binary too short to be sealed, and a dword each give no value
    // plus a failure report. A plain string from older versions is read as it stands.
    QTest::newRow("garbage binary") << OptionalValue(QByteArray(60, '\x5a')) << QString() << true;
    QTest::newRow("short binary") << OptionalValue(QByteArray(10, '\1')) << QString() << true;
    QTest::newRow("dword") << OptionalValue(quint32(7)) << QString() << true;
}

void TestSettingsValues::password() {
    QFETCH(OptionalValue, stored);
    QFETCH(QString, expected);
    QFETCH(bool, fails);
    if (stored)
        store_->Write(QStringLiteral("onpass"), *stored);
    if (fails)
        ExpectFailure("загрузка настроек");
    const auto read = RegReadProtectedString(QStringLiteral("onpass"));
    // A value is missing exactly when the read failed. A missing entry still gives an empty
    // string.
    QCOMPARE(read.has_value(), !fails);
    QCOMPARE(read.value_or(QString()), expected);
}

void TestSettingsValues::passwordProtectedRoundTrip() {
    const QString password = QStringLiteral("пароль 123");
    RegWriteProtectedString(QStringLiteral("onpass"), password);
    const auto stored = store_->Read(QStringLiteral("onpass"));
    QVERIFY(stored);
    const auto* sealed = std::get_if<QByteArray>(&*stored);
    QVERIFY(sealed);
    // The sealed value is the UTF-8 text plus a fixed 24 + 16 bytes: this password is 16 UTF-8
    // bytes (six two-byte letters and " 123"), so 56 in all.
    QCOMPARE(sealed->size(), 24 + 16 + password.toUtf8().size());
    // The clear UTF-8 bytes must appear nowhere in the stored value.
    QVERIFY(!sealed->contains(password.toUtf8()));
    QCOMPARE(RegReadProtectedString(QStringLiteral("onpass")), std::optional(password));
    // A second protection of the same text differs (fresh nonce).
    RegWriteProtectedString(QStringLiteral("onpass"), password);
    // Sealing the same text twice must give different bytes.
    QVERIFY(store_->Read(QStringLiteral("onpass")) != stored);
}

// A value sealed with one key file cannot be opened with another: the read reports a failure and
// gives no value.
void TestSettingsValues::passwordFromAnotherKeyIsEmpty() {
    RegWriteProtectedString(QStringLiteral("onpass"), QStringLiteral("secret"));
    ProtectedSecret::Options other;
    other.useSecretService = false;
    other.keyFilePath = dir_.filePath(QStringLiteral("other/wavelux.key"));
    ProtectedSecret otherSecret(other);
    ScopedInstance<ProtectedSecret> installed(otherSecret);
    ExpectFailure("загрузка настроек");
    QCOMPARE(RegReadProtectedString(QStringLiteral("onpass")), std::optional<QString>());
}

// An empty password is stored as an empty binary and read back as an empty string. No key file is
// created for it.
void TestSettingsValues::emptyPasswordNeedsNoKey() {
    ProtectedSecret::Options options;
    options.useSecretService = false;
    options.keyFilePath = dir_.filePath(QStringLiteral("never/wavelux.key"));
    ProtectedSecret secret(options);
    ScopedInstance<ProtectedSecret> installed(secret);
    RegWriteProtectedString(QStringLiteral("onpass"), QString());
    QVERIFY(store_->Read(QStringLiteral("onpass")) == RegValue(QByteArray()));
    QCOMPARE(RegReadProtectedString(QStringLiteral("onpass")), std::optional(QString()));
    QVERIFY(!QFile::exists(options.keyFilePath));
}

void TestSettingsValues::passwordIsNeverWrittenInClear() {
    // No key can be kept: a file stands where the key's folder should be.
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProtectedSecret::Options options;
    options.useSecretService = false;
    options.keyFilePath = dir_.filePath(QStringLiteral("blocker/wavelux.key"));
    ProtectedSecret secret(options);
    ScopedInstance<ProtectedSecret> installed(secret);
    // When no key can be kept, the write throws ProtectedSecretError. The check after it shows
    // nothing was stored, so the password never falls back to clear text.
    QVERIFY_THROWS_EXCEPTION(ProtectedSecretError, RegWriteProtectedString(QStringLiteral("onpass"),
                                                                           QStringLiteral("pw")));
    QVERIFY(!store_->Read(QStringLiteral("onpass")));
}

// A main without a GUI application, because these tests need only the settings functions.
QTEST_GUILESS_MAIN(TestSettingsValues)
#include "test_settings_values.moc"
