// The bounded download buffer between the network and the pipeline.
#include "WaitBounds.h"
#include "audio/BlockBuffer.h"

#include <QFile>
#include <QTest>
#include <atomic>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace wavelux;
using namespace std::chrono_literals;

namespace {

// Whether thread `tid` of this process sleeps in a futex wait (on a mutex or
// a condition variable), as the kernel shows the system call it is in.
bool SleepsOnFutex(pid_t tid) {
    // The kernel file starts with the number of the system call the thread is in; a running thread
    // gives "running", which parses as 0. A tid of 0, not yet stored by the thread, gives false
    // before the file is opened.
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    return tid > 0 && call.open(QIODevice::ReadOnly) &&
           call.readAll().split(' ').value(0).toLong() == SYS_futex;
}

} // namespace

class TestBlockBuffer : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderAcrossTheWrap();
    void fullWriterWaitsForReader();
    void closeWakesBothSides();
    void finishDrains();
    void resizeKeepsData();
    void sizeFromBitrate_data();
    void sizeFromBitrate();
};

// Each round writes 6 bytes ("100xyz", "101xyz") into a 10-byte ring, so the writes wrap past the
// end from the second round on. A 0 ms read returns 0 once the buffer is empty, which ends the
// inner loop.
void TestBlockBuffer::keepsOrderAcrossTheWrap() {
    BlockBuffer b(10);
    std::string out;
    std::uint8_t chunk[4];
    for (int round = 0; round < 20; ++round) {
        const std::string in = std::to_string(1000 + round).substr(0, 3) + "x" + "yz";
        QVERIFY(b.write(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
        QCOMPARE(b.held(), in.size());
        std::string got;
        while (std::size_t n = b.read(chunk, sizeof chunk, 0ms))
            got.append(reinterpret_cast<char*>(chunk), n);
        QCOMPARE(got, in);
        out += got;
    }
    // readOffset counts every byte ever read: 20 rounds of 6 bytes each makes 120.
    QCOMPARE(b.readOffset(), std::uint64_t(out.size()));
}

// A 16-byte write into an 8-byte buffer stops after 8 bytes until the reader frees space.
void TestBlockBuffer::fullWriterWaitsForReader() {
    BlockBuffer b(8);
    std::atomic<bool> done{false};
    const std::string in = "0123456789abcdef";
    std::thread writer([&] {
        b.write(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
        done = true;
    });
    QTRY_COMPARE_WITH_TIMEOUT(b.held(), std::size_t{8}, wavelux::test::bound::kRequestMs);
    // Full, the writer must go on waiting: a fixed wait.
    std::this_thread::sleep_for(50ms);
    QVERIFY(!done);
    std::string got;
    std::uint8_t chunk[5];
    while (got.size() < in.size()) {
        // Five-byte reads with a 1 s timeout, so each read waits for the writer to refill the
        // buffer.
        const std::size_t n = b.read(chunk, sizeof chunk, 1000ms);
        QVERIFY(n > 0);
        got.append(reinterpret_cast<char*>(chunk), n);
    }
    writer.join();
    QVERIFY(done);
    QCOMPARE(got, in);
}

// The writer blocks on a full 4-byte buffer, and the reader blocks on an empty one with a 10 s
// timeout.
void TestBlockBuffer::closeWakesBothSides() {
    BlockBuffer b(4);
    const std::uint8_t data[8] = {};
    bool writeResult = true;
    std::thread writer([&] { writeResult = b.write(data, sizeof data); });
    std::uint8_t out[4];
    BlockBuffer empty(4);
    std::size_t readResult = 1;
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        readerId = ::gettid();
        readResult = empty.read(out, 4, 10s);
    });
    // Both wait: the writer on the full buffer, the reader on the empty one.
    QTRY_COMPARE_WITH_TIMEOUT(b.held(), std::size_t{4}, wavelux::test::bound::kRequestMs);
    // The reader is confirmed asleep first, so the 1 s check below proves that close() woke it,
    // not that it never waited.
    QTRY_VERIFY_WITH_TIMEOUT(SleepsOnFutex(readerId), wavelux::test::bound::kRequestMs);
    const auto t0 = std::chrono::steady_clock::now();
    b.close();
    empty.close();
    writer.join();
    reader.join();
    QVERIFY(std::chrono::steady_clock::now() - t0 < 1s);
    QVERIFY(!writeResult);
    QCOMPARE(readResult, std::size_t{0});
    QVERIFY(empty.drained());
}

// finish() marks the end of the data: drained() stays false while the 3 bytes remain.
void TestBlockBuffer::finishDrains() {
    BlockBuffer b(16);
    const std::uint8_t data[3] = {1, 2, 3};
    b.write(data, 3);
    b.finish();
    QVERIFY(!b.drained());
    std::uint8_t out[16];
    QCOMPARE(b.read(out, 16, 0ms), std::size_t{3});
    QVERIFY(b.drained());
    // Finished and empty, a read returns 0 without waiting out its 10 s timeout.
    QCOMPARE(b.read(out, 16, 10s), std::size_t{0}); // no wait once finished
}

// Capacity 4: writing 3 bytes and reading 2 leaves the head at index 2, so the next 3 bytes wrap
// and the ring holds 3, 4, 5, 6.
void TestBlockBuffer::resizeKeepsData() {
    BlockBuffer b(4);
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    std::uint8_t out[6];
    b.write(data, 3);
    QCOMPARE(b.read(out, 2, 0ms), std::size_t{2}); // head now inside the ring
    b.write(data + 3, 3);                          // wraps
    b.setCapacity(2);                              // never below what it holds
    QCOMPARE(b.capacity(), std::size_t{4});
    b.setCapacity(100);
    QCOMPARE(b.capacity(), std::size_t{100});
    QCOMPARE(b.read(out, 6, 0ms), std::size_t{4});
    QCOMPARE(out[0], std::uint8_t{3});
    QCOMPARE(out[3], std::uint8_t{6});
}

// The size is ms × bps / 8000 bytes. For example, 5000 × 128000 / 8000 = 80000. An unknown rate of
// 0 counts as 128 kbps, and the tiny 400-byte result is raised to 8192.
void TestBlockBuffer::sizeFromBitrate_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("bps");
    QTest::addColumn<int>("bytes");
    QTest::newRow("5 s at 128 kbps") << 5000 << 128000 << 80000;
    QTest::newRow("64 s at 320 kbps") << 64000 << 320000 << 2560000;
    QTest::newRow("unknown rate: 128 kbps") << 30000 << 0 << 480000;
    QTest::newRow("tiny: lower bound") << 100 << 32000 << 8192;
}

void TestBlockBuffer::sizeFromBitrate() {
    QFETCH(int, ms);
    QFETCH(int, bps);
    QFETCH(int, bytes);
    QCOMPARE(BlockBuffer::bytesFor(ms, bps), std::size_t(bytes));
}

QTEST_APPLESS_MAIN(TestBlockBuffer)
#include "test_block_buffer.moc"
