// The ICY demuxer and the metadata timeline, fed with streams built byte by byte.
#include "audio/IcyDemuxer.h"
#include "audio/MetaTimeline.h"

#include <QTest>

using namespace wavelux;

namespace {

// Builds an ICY body: audio bytes (a counting pattern) with metadata blocks every `interval`.
struct IcyBuilder {
    std::size_t interval;
    // The whole stream as the demuxer will receive it, with length bytes and metadata included.
    std::string bytes;
    // Only the audio bytes, in order; this is what the audio callback must deliver.
    std::string audio;

    IcyBuilder& audioBytes(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // The letter cycles with the count of audio bytes so far, so the 27th byte is 'a'
            // again. A dropped, doubled or misplaced byte therefore breaks the comparison with the
            // output.
            const char c = static_cast<char>('a' + audio.size() % 26);
            audio += c;
            bytes += c;
        }
        return *this;
    }
    // A block of `text` padded to 16; `blocks` overrides the length byte's room.
    IcyBuilder& meta(const std::string& text, int blocks = -1) {
        // Without an override the text takes as many 16-byte units as it needs. An 18-byte title
        // gives 2 units, so 32 body bytes. Empty text gives 0, which writes a lone zero length
        // byte and no body.
        const int n = blocks >= 0 ? blocks : static_cast<int>((text.size() + 15) / 16);
        bytes += static_cast<char>(n);
        std::string body = text;
        // Pads with zero bytes up to n units, or cuts text longer than that, so with blocks 1 a
        // title keeps only its first 16 bytes.
        body.resize(std::size_t(n) * 16, '\0');
        bytes += body;
        return *this;
    }
};

struct Captured {
    std::string audio;
    // Each metadata text paired with the count of audio bytes delivered before its block.
    std::vector<std::pair<std::string, std::uint64_t>> metas;
};

// Feeds the stream in pieces of at most `piece` bytes, the last one shorter when the size is not a
// multiple, and collects what both callbacks received.
Captured run(std::size_t interval, const std::string& bytes, std::size_t piece) {
    Captured c;
    IcyDemuxer d(
        interval, [&](const std::uint8_t* p, std::size_t n) { c.audio.append((const char*)p, n); },
        [&](const std::string& t, std::uint64_t off) { c.metas.emplace_back(t, off); });
    for (std::size_t i = 0; i < bytes.size(); i += piece)
        d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()) + i,
               std::min(piece, bytes.size() - i));
    return c;
}

} // namespace

class TestIcyDemuxer : public QObject {
    Q_OBJECT
private slots:
    void splitsMetadata_data();
    void splitsMetadata();
    void everyReadSplit();
    void noInterval();
    void timelineByParsedFrames();
    void timelineByBytesWithoutParser();
    void timelineBoundedUnderFlood_data();
    void timelineBoundedUnderFlood();
    void firstBlockIsInEffectFromTheStart();
};

void TestIcyDemuxer::splitsMetadata_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("usual") << QByteArray("StreamTitle='A - B';StreamUrl='';") << -1
                           << QByteArray("StreamTitle='A - B';StreamUrl='';");
    QTest::newRow("apostrophes") << QByteArray("StreamTitle='Rock'n'Roll';") << -1
                                 << QByteArray("StreamTitle='Rock'n'Roll';");
    QTest::newRow("unterminated field")
        << QByteArray("StreamTitle='no end") << -1 << QByteArray("StreamTitle='no end");
    QTest::newRow("exactly 16 bytes, no padding")
        << QByteArray("StreamTitle='x';") << -1 << QByteArray("StreamTitle='x';");
    QTest::newRow("windows-1251 bytes") << QByteArray("StreamTitle='\xcf\xf0\xe8';") << -1
                                        << QByteArray("StreamTitle='\xcf\xf0\xe8';");
    QTest::newRow("text cut by the length byte")
        << QByteArray("StreamTitle='0123456789';") << 1 << QByteArray("StreamTitle='012");
    // 255 units of 16 make 4080 bytes, the most one length byte can announce, so there is no
    // padding.
    QTest::newRow("longest block") << QByteArray(255 * 16, 'z') << 255 << QByteArray(255 * 16, 'z');
}

void TestIcyDemuxer::splitsMetadata() {
    QFETCH(QByteArray, text);
    QFETCH(int, blocks);
    QFETCH(QByteArray, expected);
    // Layout: 100 audio bytes, the block under test, 100 audio bytes, an empty block, then 50
    // audio bytes. Only one change is expected because the empty block reports nothing, and its
    // offset is 100, the audio bytes before it.
    IcyBuilder b{100, {}, {}};
    b.audioBytes(100).meta(text.toStdString(), blocks).audioBytes(100).meta("").audioBytes(50);
    // Read sizes of 1, 7, 100 and the whole stream put piece borders inside length bytes, inside
    // bodies and exactly on block edges.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100}, b.bytes.size()}) {
        const Captured c = run(100, b.bytes, piece);
        QCOMPARE(c.audio, b.audio);
        QCOMPARE(c.metas.size(), std::size_t{1});
        QCOMPARE(QByteArray::fromStdString(c.metas[0].first), expected);
        QCOMPARE(c.metas[0].second, std::uint64_t{100});
    }
}

void TestIcyDemuxer::everyReadSplit() {
    // Two changes, a repeat (no change) and an empty block, split in two at every byte.
    IcyBuilder b{16, {}, {}};
    b.audioBytes(16).meta("StreamTitle='One';").audioBytes(16).meta("StreamTitle='One';");
    b.audioBytes(16).meta("").audioBytes(16).meta("StreamTitle='Two';").audioBytes(5);
    // cut runs from 0 up to the full size, so either of the two feeds may be empty.
    for (std::size_t cut = 0; cut <= b.bytes.size(); ++cut) {
        Captured c;
        IcyDemuxer d(
            16, [&](const std::uint8_t* p, std::size_t n) { c.audio.append((const char*)p, n); },
            [&](const std::string& t, std::uint64_t off) { c.metas.emplace_back(t, off); });
        const auto* data = reinterpret_cast<const std::uint8_t*>(b.bytes.data());
        d.feed(data, cut);
        d.feed(data + cut, b.bytes.size() - cut);
        QCOMPARE(c.audio, b.audio);
        // Blocks sit after audio bytes 16, 32, 48 and 64. The repeat at 32 and the empty block at
        // 48 report nothing, which leaves One at 16 and Two at 64.
        QCOMPARE(c.metas.size(), std::size_t{2});
        QCOMPARE(c.metas[0], std::make_pair(std::string("StreamTitle='One';"), std::uint64_t{16}));
        QCOMPARE(c.metas[1], std::make_pair(std::string("StreamTitle='Two';"), std::uint64_t{64}));
    }
}

void TestIcyDemuxer::noInterval() {
    // The explicit length 18 also takes in the literal's terminating zero byte. With interval 0
    // the leading byte is no length byte, so every byte must pass through as audio.
    const std::string body = std::string("\x01StreamTitle='x';", 18);
    const Captured c = run(0, body, 5);
    QCOMPARE(c.audio, body);
    QVERIFY(c.metas.empty());
}

// Times are in nanoseconds: frame k starts at byte 400k and plays from k times 10 ms. Byte 1000 is
// in frame 2 (20 ms) and byte 5000 is in frame 12 (120 ms).
void TestIcyDemuxer::timelineByParsedFrames() {
    MetaTimeline t;
    t.add(1000, "first");
    t.add(5000, "second");
    t.bytesPushed(8000); // downloaded and pushed long before it is heard
    // Frames of 400 bytes, 10 ms each.
    for (std::uint64_t off = 0; off < 8000; off += 400)
        t.parsedFrame(off, 400, static_cast<std::int64_t>(off / 400) * 10'000'000);
    // Nothing is reported before playback reaches 20 ms, even though every byte was already
    // pushed.
    QVERIFY(t.reached(0, 20'000'000).empty());
    QVERIFY(!t.current());
    // Byte 1000 lies in the frame at 800 (20 ms).
    QCOMPARE(t.reached(20'000'000, 5'000'000), std::vector<std::string>{"first"});
    QCOMPARE(t.current().value(), std::string("first"));
    // Once reached, first is not reported again, and the frame of second at 120 ms still lies
    // ahead.
    QVERIFY(t.reached(25'000'000, 90'000'000).empty());
    QCOMPARE(t.reached(120'000'000, 10'000'000), std::vector<std::string>{"second"});
}

// With no parsed frames the test expects changes to follow the bytes pushed: 150 pushed passes
// offset 100 but not 200, and 300 passes both.
void TestIcyDemuxer::timelineByBytesWithoutParser() {
    MetaTimeline t;
    t.add(100, "a");
    t.add(200, "b");
    t.bytesPushed(150);
    QCOMPARE(t.reached(-1, 0), std::vector<std::string>{"a"});
    t.bytesPushed(300);
    QCOMPARE(t.reached(-1, 0), std::vector<std::string>{"b"});
    QCOMPARE(t.current().value(), std::string("b"));
}

void TestIcyDemuxer::timelineBoundedUnderFlood_data() {
    QTest::addColumn<int>("textBytes");
    // 4080 bytes is the longest text one ICY block can hold.
    QTest::newRow("4 KB titles") << 4080;
    QTest::newRow("short titles") << 20;
    QTest::newRow("empty titles") << 0;
}

// Each of the 200000 adds alternates the letter and appends the offset, so every text is a new
// change. After each add the pending changes must stay within both the count cap and the byte cap.
void TestIcyDemuxer::timelineBoundedUnderFlood() {
    QFETCH(int, textBytes);
    MetaTimeline t;
    // A change after every audio byte, alternating, far more than playback reaches.
    std::string last;
    for (std::uint64_t offset = 1; offset <= 200'000; ++offset) {
        last = std::string(std::size_t(textBytes), offset % 2 ? 'a' : 'b') + std::to_string(offset);
        t.add(offset, last);
        const MetaTimeline::Pending p = t.pending();
        QVERIFY(p.count <= MetaTimeline::kMaxPending);
        QVERIFY(p.bytes <= MetaTimeline::kMaxPendingBytes);
    }
    QVERIFY(t.pending().count >= 1);
    // 300000 is beyond every offset added, so all surviving changes become due at once and the
    // queue must drain to zero.
    t.bytesPushed(300'000);
    const std::vector<std::string> reached = t.reached(-1, 0);
    QVERIFY(!reached.empty());
    QCOMPARE(reached.back(), last); // the newest survived
    QCOMPARE(t.current().value(), last);
    QCOMPARE(t.pending().count, std::size_t{0});
    QCOMPARE(t.pending().bytes, std::size_t{0});
}

void TestIcyDemuxer::firstBlockIsInEffectFromTheStart() {
    MetaTimeline t;
    // The third argument puts the change in effect at once, so it becomes current with nothing
    // left pending. The next change still waits for byte 16384, which the 20000 bytes pushed pass.
    t.add(8192, "StreamTitle='now';", true);
    QCOMPARE(t.current().value(), std::string("StreamTitle='now';"));
    QCOMPARE(t.pending().count, std::size_t{0}); // no change left to reach
    t.add(16384, "StreamTitle='next';", false);
    t.bytesPushed(20000);
    QCOMPARE(t.reached(-1, 0), std::vector<std::string>{"StreamTitle='next';"});

    // A later first change waits for playback as any other.
    MetaTimeline later;
    // Without the flag, even a first change waits to be reached and is not yet current.
    later.add(81920, "StreamTitle='later';", false);
    QVERIFY(!later.current());
    QCOMPARE(later.pending().count, std::size_t{1});
}

QTEST_APPLESS_MAIN(TestIcyDemuxer)
#include "test_icy_demuxer.moc"
