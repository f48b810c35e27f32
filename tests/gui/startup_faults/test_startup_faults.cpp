// The player's start under faults of its settings: a store that cannot be
// used, a protected password whose key comes from the Secret Service, a key
// that does not answer, and stored values outside what the controls hold.
// Under the X server, driven by real input events.
#include "HostileFiles.h"
#include "PrivateUser.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "logic/InterfaceTexts.h"
#include "logic/SettingsValues.h"
#include "platform/ControlChannel.h"
#include "platform/ProtectedSecret.h"
#include "platform/RegistryFile.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/FilterCombo.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/settings/FConfig.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace wavelux;
using namespace wavelux::test;

namespace {

void MakeFile(const QString& path, const QByteArray& bytes = "not a folder") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns the whole content, or an empty array when the file cannot be opened, so a missing or
// unreadable file compares equal to an empty one.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A key of its own, kept in a key file: no Secret Service is asked.
ProtectedSecret::Options KeyFile(const QString& path) {
    // Turning off the Secret Service and naming a key file makes the sealing key depend only on
    // that file, so two different paths give two keys that cannot open each other's values.
    ProtectedSecret::Options options;
    options.useSecretService = false;
    options.keyFilePath = path;
    return options;
}

} // namespace

class StartupFaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Raised before each folder name is made and never reset, so every call across all tests and
    // data rows gets its own case folder under the one temporary directory.
    int serial = 0;
    // Owns the windows; main points into it, so both are cleared together in cleanup.
    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;

    QString NewFolder() { return dir.filePath(QStringLiteral("case%1").arg(++serial)); }

    // Builds the windows without showing them; a control server, when given, is handed to them so
    // messages can reach the player.
    void Make(ControlServer* control = nullptr) {
        windows = std::make_unique<PlayerWindows>(control);
        main = &windows->main();
    }
    // Shows the main window at a fixed place and waits until the window system has exposed it,
    // within the shared bound.
    void Start() {
        Make();
        main->move(100, 100);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
    }
    // The settings window opened with its button, as the user does.
    void OpenSettings() {
        // Waits first for visibility and then for exposure, so input sent afterwards reaches a
        // mapped window.
        Click(main->obCfg);
        QTRY_VERIFY_WITH_TIMEOUT(Forms::Config->isVisible(), bound::kWindowMs);
        QVERIFY(QTest::qWaitForWindowExposed(Forms::Config, bound::kWindowMs));
    }
    // Saving as the settings window's Save button does. The press itself is
    // not sent: every press in that window is still taken as the start of a
    // window move (its own tests cover the button).
    void Save() {
        // The check after the call is that saving closes the window.
        Forms::Config->bApplyClick();
        QVERIFY(!Forms::Config->isVisible());
    }

private slots:
    // Run by QtTest after every test function and data row, so each starts with no windows of its
    // own.
    void cleanup() {
        windows.reset();
        main = nullptr;
    }

    // Each row gives the settings file's path and the outcome expected; only "untouched" rows
    // return early in the test, so every other outcome, including "pipe" and "device link", is
    // checked as kept aside.
    void unusableStoreStartsOnDefaults_data() {
        // "untouched": nothing can be written there, and nothing is; "kept
        // aside": what stands at the settings file's name cannot be read, so
        // it is moved aside whole and the settings are stored anew.
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("outcome");
        // Four folders are made up front; d is used only when the last file row is added.
        const QString a = NewFolder(), b = NewFolder(), c = NewFolder(), d = NewFolder();
        MakeFile(a + QStringLiteral("/config"));
        QTest::newRow("settings folder is a plain file")
            << a + QStringLiteral("/config/Wavelux/wavelux.reg") << "untouched";
        MakeFile(b + QStringLiteral("/config/Wavelux"));
        QTest::newRow("player's folder is a plain file")
            << b + QStringLiteral("/config/Wavelux/wavelux.reg") << "untouched";
        QDir().mkpath(c + QStringLiteral("/config/Wavelux/wavelux.reg"));
        QTest::newRow("settings file is a folder")
            << c + QStringLiteral("/config/Wavelux/wavelux.reg") << "kept aside";
        // Root reads a file whatever its permissions, so for root the unreadable row would not be
        // unreadable and is left out.
        if (::geteuid() != 0) {
            const QString path = d + QStringLiteral("/config/Wavelux/wavelux.reg");
            MakeFile(path, "Windows Registry Editor Version 5.00\r\n");
            // An empty permission set removes every read and write right from the file.
            QFile::setPermissions(path, {});
            QTest::newRow("settings file unreadable") << path << "kept aside";
        }
        QTest::newRow("settings file is a named pipe")
            << NewFolder() + QStringLiteral("/wavelux.reg") << "pipe";
        QTest::newRow("settings file is a link to a device that reads zeros")
            << NewFolder() + QStringLiteral("/wavelux.reg") << "device link";
    }

    void unusableStoreStartsOnDefaults() {
        QFETCH(QString, registry);
        QFETCH(QString, outcome);
        QDir().mkpath(QFileInfo(registry).path());
        // The outcome string tells PlantedFile what to put at the path; the test stops at once if
        // that could not be done.
        const PlantedFile planted(outcome, registry, QFileInfo(registry).path());
        QVERIFY(planted.valid());
        // The file type is noted before start so the moved-aside copy can be compared with it
        // afterwards.
        const mode_t type = ModeOf(registry) & S_IFMT;
        RegistryFile store(registry);
        ScopedInstance<SettingsStore> use(store);
        // A snapshot is taken only for "untouched" rows, where the bytes must be the same after
        // saving.
        const QByteArray before = outcome == "untouched" ? Read(registry) : QByteArray();
        QElapsedTimer clock;
        clock.start();
        Start();
        // Startup must end in under ten seconds; the failure message gives the elapsed
        // milliseconds.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        for (const void* form :
             {static_cast<const void*>(Forms::Main), static_cast<const void*>(Forms::Config),
              static_cast<const void*>(Forms::AddEdit), static_cast<const void*>(Forms::Socsety),
              static_cast<const void*>(Forms::Budilnikchan),
              static_cast<const void*>(Forms::Traymenu), static_cast<const void*>(Forms::menuchan),
              static_cast<const void*>(Forms::Menumy), static_cast<const void*>(Forms::Menutitle),
              static_cast<const void*>(Forms::HotKeys), static_cast<const void*>(Forms::Menuadd),
              static_cast<const void*>(Forms::Infomy)})
            QVERIFY(form);
        // The texts were applied and the window state is the default one.
        QCOMPARE(main->cbZhanr->itemText(0), GetLangLine(3));
        // Defaults when nothing could be read: quality index 1 and a height of 450.
        QCOMPARE(main->cbQuality->currentIndex(), 1);
        QCOMPARE(main->height(), 450);
        QTRY_VERIFY_WITH_TIMEOUT(main->UserStationsReady, bound::kWindowMs);
        // It keeps working: the settings window opens and saves, and the
        // player goes on.
        OpenSettings();
        Save();
        QVERIFY(main->isVisible());
        // Here the store must still hold no key and the path's bytes must equal the snapshot, so
        // neither startup nor saving wrote there.
        if (outcome == "untouched") {
            QVERIFY(!store.KeyExists());
            QCOMPARE(Read(registry), before);
            return;
        }
        // Stored anew, what stood there kept whole beside it.
        const QString aside = registry + QStringLiteral(".unreadable");
        QVERIFY(store.KeyExists());
        // A regular file now stands at the name, holding the version and the saved "onbuffbar"
        // value.
        QVERIFY(S_ISREG(ModeOf(registry)));
        QCOMPARE(RegReadString(QStringLiteral("version"), QString()),
                 QLatin1String(ProgramVersion));
        QVERIFY(store.Read(QStringLiteral("onbuffbar")));
        // The aside copy keeps its original type, such as a folder or a pipe, and PlantedFile
        // confirms its content was not altered.
        QCOMPARE(ModeOf(aside) & S_IFMT, type);
        QVERIFY(planted.Untouched(aside));
    }

    void utf16SettingsAreReadAndKept() {
        // As a registry editor exports them by default: UTF-16 after its mark.
        const QString registry = NewFolder() + QStringLiteral("/wavelux.reg");
        // hheight 0x1f4 is 500, checked as the window height; iquality 0 is the first quality
        // entry; onpath holds non-Latin letters to prove the UTF-16 text was decoded.
        MakeFile(registry,
                 QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                     .encode(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\Wavelux\\wavelux]\r\n"
                                            "\"version\"=\"4.0.4\"\r\n"
                                            "\"hheight\"=dword:000001f4\r\n"
                                            "\"iquality\"=dword:00000000\r\n"
                                            "\"onpath\"=\"/музыка/\"\r\n")));
        RegistryFile store(registry);
        ScopedInstance<SettingsStore> use(store);
        Start();
        QCOMPARE(main->height(), 500);
        QCOMPARE(main->cbQuality->currentIndex(), 0);
        QCOMPARE(Forms::Config->lPath->text(), QStringLiteral("/музыка/"));
        OpenSettings();
        Save();
        // An empty aside path means the UTF-16 file was read as settings, not treated as
        // unreadable and moved away.
        QCOMPARE(store.KeptAsidePath(), QString());
        QCOMPARE(RegReadInteger(QStringLiteral("hheight"), 0), 500);
        QCOMPARE(RegReadString(QStringLiteral("onpath"), QString()), QStringLiteral("/музыка/"));
        // The raw bytes start with the header as single-byte text, so the file was written back
        // without the UTF-16 mark and interleaved zero bytes.
        QVERIFY(Read(registry).startsWith("Windows Registry Editor Version 5.00"));
    }

    void noEventLoopRunsWhileTheWindowsAreMade() {
        RegistryFile store(NewFolder() + QStringLiteral("/wavelux.reg"));
        ScopedInstance<SettingsStore> use(store);
        RegWriteString(QStringLiteral("version"), QLatin1String(ProgramVersion));
        // A protected value makes loading ask the Secret Service, which is the step that might run
        // an event loop.
        RegWriteProtectedString(QStringLiteral("onpass"), QStringLiteral("proxy secret"));
        // A player's first access to the key: the Secret Service is asked anew.
        ProtectedSecret fresh;
        ScopedInstance<ProtectedSecret> secret(fresh);

        // Fires on every pass of any event loop; notes a pass between the
        // main window's creation and the last window's.
        QTimer everyPass;
        // A zero interval makes the timer fire on each pass of any running event loop.
        everyPass.setInterval(0);
        bool ranDuringCreation = false;
        int passes = 0;
        connect(&everyPass, &QTimer::timeout, this, [&] {
            ++passes;
            // Main existing while Menuadd does not yet exist marks a pass made during window
            // creation.
            ranDuringCreation = ranDuringCreation || (Forms::Main && !Forms::Menuadd);
        });
        everyPass.start();
        Make();
        QVERIFY(!ranDuringCreation);
        // The password was opened during Make, so the Secret Service request finished without a
        // loop pass.
        QCOMPARE(Forms::Config->ePass->text(), QStringLiteral("proxy secret"));
        const int before = passes;
        // Proves the timer does fire once a loop runs; without this the checks against
        // ranDuringCreation would pass even if it never fired.
        QTRY_VERIFY_WITH_TIMEOUT(passes > before, bound::kWindowMs); // the watch itself works
        QVERIFY(!ranDuringCreation);
    }

    void quitBeforeTheLoopRunsEndsThePlayer() {
        const QString folder = NewFolder();
        RegistryFile store(folder + QStringLiteral("/wavelux.reg"));
        ScopedInstance<SettingsStore> use(store);
        RegWriteString(QStringLiteral("version"), QLatin1String(ProgramVersion));
        RegWriteProtectedString(QStringLiteral("onpass"), QStringLiteral("proxy secret"));
        ProtectedSecret fresh;
        ScopedInstance<ProtectedSecret> secret(fresh);

        const QString socketPath = folder + QStringLiteral("/WAVELUX");
        ControlServer control;
        QVERIFY(control.Listen(socketPath, true));
        // The updater's quit, sent before the player has made its windows.
        std::promise<void> sent;
        std::atomic<bool> answered = false;
        // The thread sets the promise whether or not it connected, so the main thread never waits
        // forever at the future.
        std::thread updater([&] {
            QLocalSocket socket;
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(bound::kRequestMs)) {
                socket.write(ControlMessageLine(1));
                socket.waitForBytesWritten(bound::kRequestMs);
            }
            sent.set_value();
            QByteArray answer;
            // Reads until a newline arrives or a wait runs out; the reply must be exactly "OK\n".
            while (!answer.contains('\n') && socket.waitForReadyRead(bound::kRequestMs))
                answer += socket.readAll();
            answered = answer == "OK\n";
        });
        // Waiting here puts the quit message at the server before any window exists.
        sent.get_future().wait();
        Make(&control);
        QObject guard;
        // If the quit is lost the loop ends after eight seconds with 99, so the compare fails
        // instead of the test hanging.
        QTimer::singleShot(8000, &guard, [] { QCoreApplication::exit(99); });
        const int result = QApplication::exec();
        // Joined before the checks so the answer flag is final.
        updater.join();
        QCOMPARE(result, 0); // the quit ended the loop
        QVERIFY(answered);
    }

    void passwordOfAnUnansweringKeyIsKept_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("erase");
        QTest::newRow("field untouched") << QString() << false;
        QTest::newRow("new password typed") << QStringLiteral("n3w") << false;
        QTest::newRow("typed and erased") << QStringLiteral("x") << true;
    }

    // Rows: the field left alone must keep the old sealed bytes; a typed password must replace
    // them; typed and erased must store an empty one.
    void passwordOfAnUnansweringKeyIsKept() {
        QFETCH(QString, typed);
        QFETCH(bool, erase);
        const QString folder = NewFolder();
        RegistryFile store(folder + QStringLiteral("/wavelux.reg"));
        ScopedInstance<SettingsStore> use(store);
        RegWriteString(QStringLiteral("version"), QLatin1String(ProgramVersion));
        {
            // The key file lives only in this block: the password is sealed with service.key, then
            // that key is no longer in use.
            ProtectedSecret service(KeyFile(folder + QStringLiteral("/service.key")));
            ScopedInstance<ProtectedSecret> sealing(service);
            RegWriteProtectedString(QStringLiteral("onpass"), QStringLiteral("old secret"));
        }
        // Raw sealed bytes, kept for an exact comparison after saving.
        const auto sealed = store.Read(QStringLiteral("onpass"));
        QVERIFY(sealed);
        // The key that sealed it does not answer now: only another key is there.
        ProtectedSecret outage(KeyFile(folder + QStringLiteral("/other.key")));
        ScopedInstance<ProtectedSecret> secret(outage);
        Start();
        QCOMPARE(Forms::Config->ePass->text(), QString());
        OpenSettings();
        // Focus is set and awaited so the real key events land in the password field.
        if (!typed.isEmpty()) {
            Forms::Config->activateWindow();
            Forms::Config->ePass->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(Forms::Config->ePass->hasFocus(), bound::kWindowMs);
            Type(Forms::Config, typed);
            if (erase)
                for (int i = 0; i < typed.size(); ++i)
                    QTest::keyClick(Forms::Config->windowHandle(), Qt::Key_Backspace);
        }
        Save();
        const auto stored = store.Read(QStringLiteral("onpass"));
        QVERIFY(stored);
        if (typed.isEmpty()) {
            // Bytes are compared rather than opened, since the current key cannot open the old
            // value.
            QVERIFY(*stored == *sealed);
        } else {
            const QString expected = erase ? QString() : typed;
            // Here the value was sealed with the current key, so it opens to the typed text or to
            // an empty string.
            QCOMPARE(RegReadProtectedString(QStringLiteral("onpass")), std::optional(expected));
        }
    }

    void storedValuesAreCheckedOnLoad_data() {
        QTest::addColumn<int>("numequal");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<QString>("shownPath");
        QTest::newRow("in range, folder with its separator")
            << 3 << QStringLiteral("/rec/ords/") << 3 << QStringLiteral("/rec/ords/");
        // 99 lies past the list and falls back to index 0; a folder without its final separator is
        // shown with one added.
        QTest::newRow("index past the list, folder without separator")
            << 99 << QStringLiteral("/rec/ords") << 0 << QStringLiteral("/rec/ords/");
        // An empty folder falls back to the player's own music path, taken at run time.
        QTest::newRow("negative index, empty folder") << -1 << QString() << 0 << QString();
    }

    void storedValuesAreCheckedOnLoad() {
        QFETCH(int, numequal);
        QFETCH(QString, path);
        QFETCH(int, shownIndex);
        QFETCH(QString, shownPath);
        RegistryFile store(NewFolder() + QStringLiteral("/wavelux.reg"));
        ScopedInstance<SettingsStore> use(store);
        RegWriteString(QStringLiteral("version"), QLatin1String(ProgramVersion));
        RegWriteInteger(QStringLiteral("onnumequal"), numequal);
        RegWriteString(QStringLiteral("onpath"), path);
        Start();
        if (shownPath.isEmpty())
            shownPath = main->Pathmusic;
        QCOMPARE(Forms::Config->cbSettinggsequal->currentIndex(), shownIndex);
        QCOMPARE(Forms::Config->lPath->text(), shownPath);
        OpenSettings();
        Save();
        // The default -7 matches no expected index, so a value missing after saving would fail.
        QCOMPARE(RegReadInteger(QStringLiteral("onnumequal"), -7), shownIndex);
        QCOMPARE(RegReadString(QStringLiteral("onpath"), QString()), shownPath);
    }
};

int main(int argc, char** argv) {
    // The temporary home serves as the private user's home for every test.
    QTemporaryDir home;
    wavelux::test::UsePrivateUser(home.path());
    // The config variable points to a file under that home that is not created here.
    qputenv("WAVELUX_CONFIG", home.filePath(QStringLiteral("none.ini")).toLocal8Bit());
    QApplication app(argc, argv);
    InstallStyleBook(app);
    StartupFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup_faults.moc"
