// The logo worker against a scripted logo server on loopback and a real cache
// folder: the cache, its bounds, entries that are not files, names taken at the
// last moment, huge pictures.
#include "FileContents.h"
#include "HostileFiles.h"
#include "LoopbackHttpServer.h"
#include "WaitBounds.h"
#include "logic/catalogue/DownloadLogos.h"
#include "net/HttpClient.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// Encodes a solid picture of one colour in the given format into memory. The default size is 40 by
// 20. Tests read pixel (1, 1) of a decoded logo to tell which source it came from, for example red
// for /x/a.png and blue for /y/a.png.
QByteArray Picture(const char* format, QColor colour, QSize size = QSize(40, 20)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture file of exactly `bytes` bytes: a PNG with blanks after its end.
QByteArray PictureOf(qsizetype bytes, QColor colour = Qt::red) {
    QByteArray picture = Picture("PNG", colour);
    // The padding is clamped at zero, so a request smaller than the encoded PNG returns the PNG at
    // its own length. The cache-bound rows ask for 3000 bytes and count on each file being exactly
    // that size. cacheBounds still expects these padded files to decode, because it requires
    // cached ones to be shown.
    picture.append(QByteArray(std::max<qsizetype>(0, bytes - picture.size()), '\0'));
    return picture;
}

// Adds up the sizes of the regular files directly inside the folder, hidden ones included;
// subfolders are not walked. cacheBounds uses it to check that a run never leaves the folder above
// its total bound.
qint64 FolderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += file.size();
    return total;
}

// Runs `work` on a thread of its own. Each time that thread asks the kernel to
// rename, the call is held (seccomp's user notification) while `atRename` runs
// on this thread, then goes on as asked: the test acts at the very moment a new
// file is put in place. False, with `work` not run, where the kernel does not
// offer this.
bool RunHoldingRenames(const std::function<void()>& work, const std::function<void()>& atRename) {
    // The worker signals this eventfd when it is done, so the watch loop below wakes up and ends
    // even if `work` never renames anything.
    const int done = ::eventfd(0, EFD_CLOEXEC);
    // Carries the listener descriptor, or -1, from the worker thread to this one. That way this
    // thread knows whether to watch at all before any rename can be held.
    std::promise<int> listener;
    std::thread worker([&] {
        // The filter loads the call number. With SYS_rename defined, a rename jumps 2 ahead,
        // renameat jumps 1 ahead and renameat2 falls through (0); each of these lands on the
        // USER_NOTIF return. Every other call skips 1 and lands on ALLOW. When SYS_rename is
        // undefined, its jump is dropped and the remaining offsets still reach the same two
        // returns.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
#ifdef SYS_rename
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 2, 0),
#endif
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 1, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        // The length is taken from the array, so it stays right whether or not the SYS_rename
        // entry is compiled in.
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // Only this thread is filtered, and every call it makes still runs.
        int fd = -1;
        // An unprivileged thread must set no_new_privs before it may install a filter. If either
        // call fails, fd stays -1, `work` is skipped and the caller gets false.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            fd = int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                               SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
        // The value is published before `work` runs. Otherwise the worker's first rename would
        // wait for an answer that this thread, still blocked on the future, could never send.
        listener.set_value(fd);
        if (fd >= 0)
            work();
        const std::uint64_t one = 1;
        // The eventfd is written on both paths, including when no filter was installed; the result
        // of the write is deliberately ignored.
        [[maybe_unused]] const ssize_t told = ::write(done, &one, sizeof one);
    });
    // Blocks until the worker reports whether its filter is in place.
    const int fd = listener.get_future().get();
    // The loop is entered only when a listener exists. It runs until the worker has signalled
    // `done`.
    for (bool running = fd >= 0; running;) {
        // Both descriptors are rebuilt each round because poll overwrites revents. The timeout of
        // -1 waits with no limit.
        pollfd waits[2] = {{fd, POLLIN, 0}, {done, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0)
            continue; // interrupted
        // Each notification is one rename the worker is suspended in. `atRename` runs while that
        // call is held. FLAG_CONTINUE then lets the kernel carry out the original call exactly as
        // asked.
        if (waits[0].revents & POLLIN) {
            seccomp_notif call{};
            // If receiving fails, nothing is answered and the loop simply polls again.
            if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &call) == 0) {
                atRename();
                seccomp_notif_resp answer{};
                answer.id = call.id;
                answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
                ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
            }
        }
        // The loop ends once `done` is readable. A notification that arrived in the same round has
        // already been answered above. `work` cannot return while one of its renames is held, so
        // no held call is left behind.
        running = !(waits[1].revents & POLLIN);
    }
    // The worker is joined only after the loop, since a held rename needs this thread's answer
    // before the worker can finish.
    worker.join();
    if (fd >= 0)
        ::close(fd);
    ::close(done);
    // Reports whether `work` actually ran under the filter.
    return fd >= 0;
}

// Builds a response whose body is held back for `ms` milliseconds after the request arrives.
ScriptedResponse Stalled(const QByteArray& body, int ms) {
    ScriptedResponse r;
    r.body = body;
    r.stallBeforeBodyMs = ms;
    return r;
}

} // namespace

// Each slot builds its own Setup, so the cache folder, server and client are fresh for every test
// and every data row.
class TestDownloadLogos : public QObject {
    Q_OBJECT

    struct Setup {
        // The temporary folder and everything in it is removed when the Setup goes away.
        QTemporaryDir dir;
        LoopbackHttpServer server;
        HttpClient client;
        LogoOptions options;

        // The cache folder is "logo/" inside the temporary folder. pathLogo ends in a slash
        // because tests append file names to it directly.
        Setup() {
            QDir(dir.path()).mkdir(QStringLiteral("logo"));
            options.pathLogo = dir.path() + QStringLiteral("/logo/");
        }
        QString url(const char* path) const { return server.baseUrl() + QLatin1String(path); }
        // Runs DownloadLogos synchronously with a fresh LogoControl. The callback checks that
        // every report carries this run's serial and that no id is reported twice. Tests then
        // compare the map size with the job count, which proves every job, failed or not, was
        // reported exactly once.
        std::map<qint32, QImage> run(const std::vector<LogoJob>& jobs, quint64 serial = 1) {
            std::map<qint32, QImage> pictures;
            LogoControl control;
            DownloadLogos(serial, jobs, options, client, control, [&](LogoPicture p) {
                QCOMPARE(p.serial, serial);
                QVERIFY(!pictures.count(p.id));
                pictures[p.id] = p.picture;
            });
            return pictures;
        }
        // Regular and hidden file names, sorted by name so they compare directly with the expected
        // lists.
        QStringList cached() const {
            return QDir(options.pathLogo).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        }
    };

private slots:
    void cacheAndDefaults() {
        Setup s;
        // /x/a.png and /y/a.png share a file name. The cache is keyed by that name, so /y/a.png is
        // answered from the red file stored for /x/a.png and is never requested.
        s.server.setBody("/x/a.png", Picture("PNG", Qt::red));
        s.server.setBody("/y/a.png", Picture("PNG", Qt::blue));
        s.server.setBody("/b.jpg", Picture("JPG", Qt::green));
        s.server.setBody("/notpicture.png", "plain text");
        // A valid picture with status 500 is neither shown nor cached.
        s.server.setBody("/error.png", Picture("PNG", Qt::red), 500);
        // One byte over 2 MiB: the body is refused and nothing is stored for it.
        s.server.setBody("/big.png", QByteArray(2 * 1024 * 1024 + 1, 'x'));
        // 1000x500 is scaled down to 128x64, keeping the 2:1 shape.
        s.server.setBody("/large.png", Picture("PNG", Qt::red, QSize(1000, 500)));
        {
            // A broken.png already in the cache is used as it is, even though it does not decode.
            // The server's copy is never fetched, so id 6 ends up with the default picture.
            QFile broken(s.options.pathLogo + "broken.png");
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("cached but no picture");
        }
        s.server.setBody("/broken.png", Picture("PNG", Qt::red));

        // Id 7 has no URL, id 8 ends in a slash and so has no file name, and id 9 has a tab in its
        // name. Each still gets a report, with a null picture.
        const std::vector<LogoJob> jobs{
            {0, s.url("/x/a.png")},    {1, s.url("/y/a.png")},
            {2, s.url("/b.jpg")},      {3, s.url("/notpicture.png")},
            {4, s.url("/error.png")},  {5, s.url("/big.png")},
            {6, s.url("/broken.png")}, {7, QString()},
            {8, s.url("/dir/")},       {9, s.url("/a\tb.png")},
            {10, s.url("/large.png")},
        };
        std::map<qint32, QImage> pictures = s.run(jobs);
        QCOMPARE(pictures.size(), jobs.size());
        QCOMPARE(pictures[0].pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(pictures[1].pixelColor(1, 1), QColor(Qt::red)); // the file cached first
        QCOMPARE(s.server.requestCount("/y/a.png"), 0);
        QVERIFY(!pictures[2].isNull());
        for (qint32 id : {3, 4, 5, 6, 7, 8, 9})
            QVERIFY2(pictures[id].isNull(), qPrintable(QString::number(id)));
        QCOMPARE(s.server.requestCount("/broken.png"), 0);
        QCOMPARE(pictures[10].size(), QSize(128, 64));
        // notpicture.png is kept even though it does not decode. The 500 answer and the oversized
        // body leave no file behind.
        QCOMPARE(s.cached(),
                 QStringList({"a.png", "b.jpg", "broken.png", "large.png", "notpicture.png"}));

        // A second run fetches nothing: every cached file is loaded as it is.
        s.server.clearRequests();
        // Serial 2 is used because run() checks that every report carries the serial it was given.
        pictures = s.run(jobs, 2);
        QCOMPARE(s.server.requests().size(), 2); // only the two that failed before
        QCOMPARE(s.server.requestCount("/error.png") + s.server.requestCount("/big.png"), 2);
        QCOMPARE(pictures[0].pixelColor(1, 1), QColor(Qt::red));
    }

    void cacheBounds_data() {
        QTest::addColumn<qint64>("perRun");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QStringList>("unusedFiles"); // 3000 bytes each, the first oldest
        QTest::addColumn<bool>("firstCached");        // l0.png is there before the run
        QTest::addColumn<int>("logos");               // l0.png, l1.png, ... of 3000 bytes
        QTest::addColumn<QStringList>("after");
        // Six logos of 3000 bytes under a per-run share of 10000: l0 to l2 make 9000, and a fourth
        // would make 12000. So l3 to l5 are not stored and show the default picture.
        QTest::newRow("a catalogue adds at most its share")
            << qint64(10000) << qint64(1000000) << QStringList{} << false << 6
            << QStringList{"l0.png", "l1.png", "l2.png"};
        // The old files (9000) plus the cached l0 (3000) fill the 12000 total. Storing l1 and l2
        // needs 6000 more, so old1 and old2, the two oldest, are removed and old3 stays.
        QTest::newRow("a full folder makes room from files no row names, oldest first")
            << qint64(1000000) << qint64(12000) << QStringList{"old1.png", "old2.png", "old3.png"}
            << true << 3 << QStringList{"l0.png", "l1.png", "l2.png", "old3.png"};
        // The cached l0 and the new l1 fill the 6000 total. l2 finds no file that no row names to
        // remove, so it is not stored.
        QTest::newRow("a folder full of named files takes nothing more")
            << qint64(1000000) << qint64(6000) << QStringList{} << true << 3
            << QStringList{"l0.png", "l1.png"};
    }
    void cacheBounds() {
        QFETCH(qint64, perRun);
        QFETCH(qint64, total);
        QFETCH(QStringList, unusedFiles);
        QFETCH(bool, firstCached);
        QFETCH(int, logos);
        QFETCH(QStringList, after);
        Setup s;
        s.options.cache = {total, perRun};
        const QDateTime start = QDateTime::currentDateTime();
        // The old files are dated 10, 9 and 8 days before the start, so the first name in the list
        // is the oldest.
        for (int i = 0; i < unusedFiles.size(); ++i) {
            QFile old(s.options.pathLogo + unusedFiles[i]);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(PictureOf(3000));
            // The bytes are flushed before the time is set. A write left buffered until close
            // would otherwise move the modification time back to now.
            old.flush();
            old.setFileTime(start.addDays(i - 10), QFileDevice::FileModificationTime);
        }
        // l0.png is placed already cached, so it counts toward the folder's total from the start.
        if (firstCached) {
            QFile cached(s.options.pathLogo + "l0.png");
            QVERIFY(cached.open(QIODevice::WriteOnly));
            cached.write(PictureOf(3000));
        }
        std::vector<LogoJob> jobs;
        for (int i = 0; i < logos; ++i) {
            const QByteArray path = "/l" + QByteArray::number(i) + ".png";
            s.server.setBody(path, PictureOf(3000));
            jobs.push_back({i, s.url(path.constData())});
        }
        const auto pictures = s.run(jobs);
        QCOMPARE(s.cached(), after);
        // Whatever was removed or skipped, the folder ends within its total bound.
        QVERIFY(FolderBytes(s.options.pathLogo) <= total);
        // A logo that was not cached shows the default picture.
        for (int i = 0; i < logos; ++i)
            QCOMPARE(pictures.at(i).isNull(), !after.contains(QStringLiteral("l%1.png").arg(i)));
    }

    void pictureLargerThanAnyLogoIsNotDecoded() {
        Setup s;
        // Some kilobytes that unpack to 25 million pixels (100 MB decoded, within
        // the toolkit's own limit).
        QImage huge(5000, 5000, QImage::Format_Grayscale8);
        // A 5000x5000 single-colour picture compresses to well under the 2 MiB body limit. It must
        // therefore be refused by its dimensions, not by its download size.
        huge.fill(Qt::white);
        QByteArray bomb;
        QBuffer buffer(&bomb);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(huge.save(&buffer, "PNG"));
        // Releases the 25 MB image before the download runs.
        huge = QImage();
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        s.server.setBody("/bomb.png", bomb);
        // 2000x1000 is still decoded and scaled to 128x64. The refusal therefore lies somewhere
        // between 2 and 25 million pixels.
        s.server.setBody("/fine.png", Picture("PNG", Qt::red, QSize(2000, 1000)));
        const auto pictures = s.run({{0, s.url("/bomb.png")}, {1, s.url("/fine.png")}});
        QVERIFY(pictures.at(0).isNull());
        QCOMPARE(pictures.at(1).size(), QSize(128, 64));
    }

    void cacheEntryThatIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("named pipe") << "pipe" << false;
        QTest::newRow("link to a named pipe") << "link to pipe" << false;
        QTest::newRow("dangling link") << "dangling link" << false;
        QTest::newRow("link to a picture, followed as before") << "link to picture" << true;
    }
    void cacheEntryThatIsNotAFile() {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        Setup s;
        const QString entry = s.options.pathLogo + "e.png";
        const QString outside = s.dir.path() + "/outside.png";
        // In the "pipe" row the cache entry itself is the FIFO. In the link rows, the FIFO or
        // picture lives outside the cache and e.png links to it.
        const QByteArray pipe = QFile::encodeName(kind == "pipe" ? entry : outside);
        if (kind.contains("pipe"))
            QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        if (kind == "link to picture") {
            QFile picture(outside);
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write(Picture("PNG", Qt::blue));
        }
        // "dangling link" does not start with "link", hence the second test. In that row,
        // outside.png is never created.
        if (kind.startsWith("link") || kind == "dangling link")
            QVERIFY(QFile::link(outside, entry));
        s.server.setBody("/e.png", Picture("PNG", Qt::red));
        // The run goes on another thread, so a worker stuck opening a FIFO shows up as a timeout
        // instead of hanging the whole test.
        auto run = std::async(std::launch::async, [&] { return s.run({{0, s.url("/e.png")}}); });
        // Before failing, the FIFO is opened for writing so that the stuck run can return and its
        // thread can be joined.
        if (run.wait_for(std::chrono::milliseconds(bound::kFileMs)) != std::future_status::ready) {
            // Opened for reading: a writer lets that open return.
            ::close(::open(pipe.constData(), O_WRONLY | O_NONBLOCK));
            QFAIL("the worker waits on the pipe");
        }
        const auto pictures = run.get();
        QCOMPARE(pictures.at(0).isNull(), !shown);
        if (shown)
            QCOMPARE(pictures.at(0).pixelColor(1, 1), QColor(Qt::blue));
        // In every row the existing entry decides the outcome: nothing is downloaded over it.
        QCOMPARE(s.server.requestCount("/e.png"), 0); // neither fetched nor replaced
        struct stat st {};
        // lstat does not follow links, so it reports the entry itself: still a FIFO in the "pipe"
        // row and still a link in all the others.
        QCOMPARE(::lstat(QFile::encodeName(entry).constData(), &st), 0);
        QCOMPARE(S_ISFIFO(st.st_mode), kind == "pipe");
        QCOMPARE(S_ISLNK(st.st_mode), kind != "pipe");
        if (kind == "dangling link")
            QVERIFY(!QFileInfo::exists(outside)); // nothing written through it
    }

    void cacheNameTakenWhenTheLogoArrives_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a regular file") << "file";
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a link to a file") << "link";
    }
    // Something takes the logo's name just as the downloaded logo is put in
    // place (another program, or an earlier run storing the same name): it is
    // kept as it is, and room for the logo is made only once the logo stands.
    void cacheNameTakenWhenTheLogoArrives() {
        QFETCH(QString, kind);
        Setup s;
        // The folder is full: the logo needs the room of the file no row names.
        s.options.cache = {5000, 1000000};
        // old.png (3000) plus the logo (3000) makes 6000, over the 5000 total. Storing the logo
        // therefore requires old.png to be removed first.
        const QString old = s.options.pathLogo + "old.png";
        QVERIFY(WriteFileBytes(old, PictureOf(3000, Qt::blue)));
        s.server.setBody("/e.png", PictureOf(3000));
        const QString entry = s.options.pathLogo + "e.png";
        const QString outside = s.dir.path() + "/outside.png";
        const QByteArray planted = "planted here, not a logo";
        // Records which filesystem object the name holds right after planting. A value of 0 means
        // planting failed, which the test checks once the run is over.
        ino_t plantedInode = 0;
        const auto plant = [&] {
            const QByteArray name = QFile::encodeName(entry);
            if (kind == "file")
                WriteFileBytes(entry, planted);
            if (kind == "pipe")
                ::mkfifo(name.constData(), 0600);
            // The link's target is written first, so the link never dangles.
            if (kind == "link" && WriteFileBytes(outside, planted))
                QFile::link(outside, entry);
            struct stat st {};
            plantedInode = ::lstat(name.constData(), &st) == 0 ? st.st_ino : 0;
        };
        std::map<qint32, QImage> pictures;
        bool first = true;
        const bool held = RunHoldingRenames(
            [&] {
                LogoControl control;
                DownloadLogos(1, {{0, s.url("/e.png")}}, s.options, s.client, control,
                              [&](LogoPicture p) { pictures[p.id] = p.picture; });
            },
            [&] {
                // Only the first held rename plants anything. Any later renames go through
                // untouched.
                if (std::exchange(first, false))
                    plant();
            });
        if (!held)
            QSKIP("the kernel holds no calls for a watcher here");
        QVERIFY(plantedInode != 0);
        // The logo was downloaded exactly once, so the rename really was the moment it was being
        // put in place.
        QCOMPARE(s.server.requestCount("/e.png"), 1);

        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(entry).constData(), &st), 0);
        // The same inode shows that the planted object was neither replaced nor renamed over.
        QCOMPARE(st.st_ino, plantedInode);
        if (kind == "file")
            QCOMPARE(FileBytes(entry), planted);
        if (kind == "pipe")
            QVERIFY(S_ISFIFO(st.st_mode));
        if (kind == "link") {
            QCOMPARE(LinkTarget(entry), outside);
            QCOMPARE(FileBytes(outside), planted);
        }
        // old.png is byte-for-byte intact: no room was made, because the logo never took its
        // place.
        QVERIFY2(FileBytes(old) == PictureOf(3000, Qt::blue),
                 "the unused file gave way to a logo that never stood");
        // Nothing else is left behind, no new file under another name either.
        QCOMPARE(
            QDir(s.options.pathLogo)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name),
            QStringList({"e.png", "old.png"}));
        QVERIFY(pictures.at(0).isNull()); // not stored: the row shows the default picture
    }

    void missingFolderCountsAsFailedDownload() {
        Setup s;
        // The "none/" folder is never created. The download has nowhere to go, and the run must
        // not make the folder itself.
        s.options.pathLogo = s.dir.path() + QStringLiteral("/none/");
        s.server.setBody("/a.png", Picture("PNG", Qt::red));
        const auto pictures = s.run({{0, s.url("/a.png")}});
        QVERIFY(pictures.at(0).isNull());
        QVERIFY(!QDir(s.options.pathLogo).exists());
    }

    // The stall is 60 s. Finishing under 30 s shows the stalled logo was abandoned at the worker's
    // own bound, and the next logo was still fetched.
    void stalledServerIsLeftAfterTheBound() {
        Setup s;
        s.server.setResponse("/slow.png", Stalled(Picture("PNG", Qt::red), 60000));
        s.server.setBody("/next.png", Picture("PNG", Qt::red));
        QElapsedTimer timer;
        timer.start();
        const auto pictures = s.run({{0, s.url("/slow.png")}, {1, s.url("/next.png")}});
        QVERIFY(timer.elapsed() < 30000);
        QVERIFY(pictures.at(0).isNull());
        QVERIFY(!pictures.at(1).isNull());
        QVERIFY(!s.cached().contains("slow.png"));
    }

    // The callback sets stop after the third report. Exactly three requests reaching the server
    // shows the flag is checked before each new download starts.
    void stopsWhenAsked() {
        Setup s;
        std::vector<LogoJob> jobs;
        for (int i = 0; i < 20; ++i) {
            const QByteArray path = "/l" + QByteArray::number(i) + ".png";
            s.server.setBody(path, Picture("PNG", Qt::red));
            jobs.push_back({i, s.url(path.constData())});
        }
        LogoControl control;
        std::vector<qint32> seen;
        DownloadLogos(1, jobs, s.options, s.client, control, [&](LogoPicture p) {
            seen.push_back(p.id);
            if (seen.size() == 3)
                control.stop = true;
        });
        QCOMPARE(seen, (std::vector<qint32>{0, 1, 2}));
        QCOMPARE(s.server.requests().size(), 3);
    }

    // The LogoWorker is destroyed at the end of the block while its download is stalled. The timer
    // starts only once the request has reached the server, so it measures destruction alone.
    void shutdownBreaksOffAStalledDownload() {
        Setup s;
        s.server.setResponse("/stall.png", Stalled(Picture("PNG", Qt::red), 60000));
        QElapsedTimer timer;
        {
            LogoWorker worker(s.options, std::make_shared<HttpClient>());
            worker.start(1, {{0, s.url("/stall.png")}});
            QTRY_COMPARE_WITH_TIMEOUT(s.server.requests().size(), 1, bound::kRequestMs);
            timer.start();
        }
        QVERIFY(timer.elapsed() < 5000); // well before the 10 s bound
        // The abandoned download leaves no file in the cache.
        QVERIFY(!s.cached().contains("stall.png"));
    }

    void workerPostsToTheMainThreadAndSupersedes() {
        Setup s;
        // Each old job is held back 500 ms, so run 1 is still busy when run 2 starts.
        const ScriptedResponse slow = Stalled(Picture("PNG", Qt::red), 500);
        std::vector<LogoJob> oldJobs, newJobs;
        for (int i = 0; i < 5; ++i) {
            const QByteArray path = "/s" + QByteArray::number(i) + ".png";
            s.server.setResponse(path, slow);
            oldJobs.push_back({i, s.url(path.constData())});
        }
        s.server.setBody("/n.png", Picture("PNG", Qt::blue));
        newJobs.push_back({0, s.url("/n.png")});

        // The worker emits on its own threads: what it reports is recorded through
        // queued calls to a receiver of this thread, made before the worker and
        // gone after it, so no record is touched off this thread or after the test.
        std::vector<quint64> readySerials;
        std::vector<quint64> finished;
        QThread* mainThread = QThread::currentThread();
        bool onMain = true;
        // Declared before the worker, so it is destroyed after it, and queued calls land on this
        // thread's event loop.
        QObject receiver;
        LogoWorker worker(s.options, std::make_shared<HttpClient>());
        connect(&worker, &LogoWorker::logoReady, &receiver, [&](quint64 serial) {
            onMain = onMain && QThread::currentThread() == mainThread;
            readySerials.push_back(serial);
        });
        connect(&worker, &LogoWorker::finished, &receiver,
                [&](quint64 serial) { finished.push_back(serial); });
        worker.start(1, oldJobs);
        // Run 1 must be mid-download before serial 2 replaces it.
        QTRY_VERIFY_WITH_TIMEOUT(s.server.requests().size() >= 1, bound::kRequestMs);
        worker.start(2, newJobs);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), std::size_t(1), bound::kRequestMs);
        // The first finished report belongs to serial 2; run 1 reports no finish before it.
        QCOMPARE(finished.at(0), 2ULL);
        // The old run ends after its current download (0.5 s) and must bring
        // nothing more: a fixed wait.
        QTest::qWait(800);
        QVERIFY(onMain);
        // Exactly one ready report carries serial 2, for its single job. A total of at most two
        // leaves room for at most one from run 1.
        QCOMPARE(int(std::count(readySerials.begin(), readySerials.end(), 2ULL)), 1);
        QVERIFY(readySerials.size() <= 2); // the old run stopped after at most one row
        // The last old job is never requested, so run 1 stopped early.
        QVERIFY(s.server.requestCount("/s4.png") == 0);
    }
};

// A core application without a GUI gives the event loop that QTRY waits and queued connections
// need.
QTEST_GUILESS_MAIN(TestDownloadLogos)
#include "test_download_logos.moc"
