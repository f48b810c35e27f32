// The player bar's arithmetic: the spectrum bars from known FFT magnitudes and
// their pixels, the two-label title marquee tick by tick, and the letter keys
// of the hot keys under a non-Latin keyboard layout.
#include "logic/playerbar/LatinLetterKey.h"
#include "logic/playerbar/Spectrum.h"
#include "logic/playerbar/TitleMarquee.h"

#include <QTest>
#include <limits>

using namespace wavelux;

// Lets MarqueeLabel be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(MarqueeLabel)

namespace {

// The bar colour PaintSpectrum is expected to use; BarRows accepts only this and fully transparent
// 0, and calls any other pixel foreign.
constexpr QRgb kBar = 0xFFADADAD;

// Predicate for StepSpectrumLevels that keeps every bar live; barsAfterPlaybackEndedAreSilent
// shows that a false answer makes that bar fall as if silent.
bool Always() {
    return true;
}

// One frame from `levels` where every shown magnitude is `magnitude`.
SpectrumLevelArray Frame(SpectrumLevelArray levels, float magnitude) {
    // Zero-initialised, then filled, so every bin carries the magnitude, including the bins
    // outside 5..31 that map to no bar.
    FftMagnitudes magnitudes{};
    magnitudes.fill(magnitude);
    StepSpectrumLevels(levels, magnitudes, Always);
    return levels;
}

SpectrumLevelArray Levels(int level) {
    SpectrumLevelArray levels;
    levels.fill(level);
    return levels;
}

// 165 columns hold 27 bars of 6 columns (162) plus 3 spare; the green fill must be cleared
// everywhere, or BarRows reports a foreign pixel.
QImage Picture() {
    QImage picture(165, 29, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(10, 200, 30)); // whatever the last frame left
    return picture;
}

// The rows of column `x` that show the bar colour, top to bottom, as "first-last".
QString BarRows(const QImage& picture, int x) {
    // -1 means no bar pixel seen yet in this column.
    int first = -1, last = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb pixel = picture.pixel(x, y);
        if (pixel == kBar) {
            if (first < 0)
                first = y;
            last = y;
        } else if (pixel != 0) {
            return QStringLiteral("foreign pixel at %1").arg(y);
        }
    }
    // Empty for a column without bar pixels; a level-15 bar gives "16-28".
    return first < 0 ? QString() : QStringLiteral("%1-%2").arg(first).arg(last);
}

} // namespace

class PlayerBarTest : public QObject {
    Q_OBJECT

private slots:
    // The row names give the scaled height, magnitude times 500, rounded: 0.0031 gives 1.55 and so
    // 2. Any rounded height above 28 shows as 30, and negative or NaN input shows as 0.
    void heightFromMagnitude_data() {
        QTest::addColumn<float>("magnitude");
        QTest::addColumn<int>("level");
        const float infinity = std::numeric_limits<float>::infinity();
        QTest::newRow("silence") << 0.0f << 0;
        QTest::newRow("1.45 rounds down") << 0.0029f << 1;
        QTest::newRow("1.55 rounds up") << 0.0031f << 2;
        QTest::newRow("28 is the highest height kept") << 0.056f << 28;
        QTest::newRow("28.32 rounds to 28") << 0.05664f << 28;
        QTest::newRow("28.6 rounds to 29: capped at 30") << 0.0572f << 30;
        QTest::newRow("full scale") << 1.0f << 30;
        QTest::newRow("infinite") << infinity << 30;
        QTest::newRow("negative") << -0.5f << 0;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    }

    void heightFromMagnitude() {
        QFETCH(float, magnitude);
        QFETCH(int, level);
        // Starting from all zeros nothing is falling, so one frame yields the rounded height
        // directly.
        QCOMPARE(Frame(Levels(0), magnitude), Levels(level));
    }

    // A height at or above the current level replaces it; a lower one is ignored and the level
    // falls by 3. From 10, height 9 (0.018) gives 7, not 9.
    void peaksFallByThree_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<float>("magnitude");
        QTest::addColumn<int>("after");
        QTest::newRow("silence after a peak") << 30 << 0.0f << 27;
        QTest::newRow("a lower height only lets it fall") << 10 << 0.018f << 7;
        QTest::newRow("the same height holds") << 10 << 0.02f << 10;
        QTest::newRow("a higher height jumps up") << 5 << 0.04f << 20;
        QTest::newRow("never below 0") << 2 << 0.0f << 0;
        // NaN counts as a lower height, so 12 falls to 9.
        QTest::newRow("NaN lets it fall") << 12 << std::numeric_limits<float>::quiet_NaN() << 9;
    }

    void peaksFallByThree() {
        QFETCH(int, before);
        QFETCH(float, magnitude);
        QFETCH(int, after);
        QCOMPARE(Frame(Levels(before), magnitude), Levels(after));
    }

    // From full scale (30), ten silent frames reach 0; the loop stops once bar 0 is 0.
    void fallsFrameByFrameToZero() {
        SpectrumLevelArray levels = Frame(Levels(0), 1.0f);
        QList<int> heights;
        while (levels[0] > 0) {
            levels = Frame(levels, 0.0f);
            heights << levels[0];
        }
        QCOMPARE(heights, (QList<int>{27, 24, 21, 18, 15, 12, 9, 6, 3, 0}));
    }

    // Each bin alone at height 15: only bins 5..31 reach a bar, bin b landing on bar b - 5, so 27
    // bars in all.
    void barsShowMagnitudesFiveToThirtyOne() {
        for (int bin = 0; bin < kFft256Bins; ++bin) {
            FftMagnitudes magnitudes{};
            magnitudes[size_t(bin)] = 0.03f; // height 15
            SpectrumLevelArray levels{};
            StepSpectrumLevels(levels, magnitudes, Always);
            SpectrumLevelArray expected{};
            if (bin >= 5 && bin <= 31)
                expected[size_t(bin - 5)] = 15;
            QVERIFY2(levels == expected, qPrintable(QString::number(bin)));
        }
    }

    void barsAfterPlaybackEndedAreSilent() {
        int asked = 0;
        SpectrumLevelArray levels = Levels(20);
        FftMagnitudes magnitudes{};
        magnitudes.fill(0.05f); // height 25
        // The predicate counts its calls and answers true only for the first ten. It must be asked
        // once per bar in bar order: bars 0..9 take height 25 and the rest fall from 20 to 17.
        StepSpectrumLevels(levels, magnitudes, [&asked] { return ++asked <= 10; });
        QCOMPARE(asked, kSpectrumBarCount);
        for (int bar = 0; bar < kSpectrumBarCount; ++bar)
            QCOMPARE(levels[size_t(bar)], bar < 10 ? 25 : 17);
    }

    void barPixels_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("rows");
        // The bar stands on y = 31: its two lowest rows lie below the picture.
        QTest::newRow("0") << 0 << QString();
        // Level n reaches from row 31 - n down to row 30, and only rows up to 28 exist: level 15
        // covers 16..30, shown as 16-28, and level 3 leaves only row 28.
        QTest::newRow("2: all below the picture") << 2 << QString();
        QTest::newRow("3: the lowest row") << 3 << QStringLiteral("28-28");
        QTest::newRow("15") << 15 << QStringLiteral("16-28");
        QTest::newRow("28") << 28 << QStringLiteral("3-28");
        QTest::newRow("30: the capped bar") << 30 << QStringLiteral("1-28");
    }

    void barPixels() {
        QFETCH(int, level);
        QFETCH(QString, rows);
        // First, middle and last bar. Bar k must fill columns 6k..6k+4 and nothing else, and every
        // other column must come out fully transparent.
        for (int bar : {0, 13, 26}) {
            SpectrumLevelArray levels{};
            levels[size_t(bar)] = level;
            QImage picture = Picture();
            PaintSpectrum(picture, levels);
            for (int x = 0; x < picture.width(); ++x) {
                const bool inBar = x >= 6 * bar && x < 6 * bar + 5;
                QCOMPARE(BarRows(picture, x), inBar ? rows : QString());
            }
        }
    }

    void everyBarFiveWideWithGaps() {
        QImage picture = Picture();
        PaintSpectrum(picture, Levels(30));
        QString columns;
        for (int x = 0; x < picture.width(); ++x)
            columns += BarRows(picture, x).isEmpty() ? u'.' : u'#';
        // 27 runs of five bar columns and one gap, then the three spare columns at 162..164.
        QCOMPARE(columns, QString(QStringLiteral("#####.").repeated(27) + QStringLiteral("...")));
    }

    // Labels start with Title at 28, moving, and Title2 parked (offset 210, still); each moving
    // label steps left by 1 per tick.
    void marquee_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<MarqueeLabel>("title");
        QTest::addColumn<MarqueeLabel>("title2");
        // A short title (W below 103 and 130).
        QTest::newRow("80: first tick")
            << 80 << 1 << MarqueeLabel{27, true} << MarqueeLabel{210, false};
        QTest::newRow("80: Title still at 0")
            << 80 << 28 << MarqueeLabel{0, true} << MarqueeLabel{210, false};
        QTest::newRow("80: Title2 enters with its first step")
            << 80 << 29 << MarqueeLabel{-1, true} << MarqueeLabel{209, true};
        // Title parks once its right end passes 0: 28 - 109 = -81, and -81 + 80 = -1.
        QTest::newRow("80: Title has left and parks")
            << 80 << 109 << MarqueeLabel{210, false} << MarqueeLabel{129, true};
        // Title2 entered at 209 on tick 29, so it is at -1 on tick 239; Title is set moving here
        // but keeps 210 until the next tick.
        QTest::newRow("80: Title2 at -1 sets Title moving")
            << 80 << 239 << MarqueeLabel{210, true} << MarqueeLabel{-1, true};
        QTest::newRow("80: Title's first step the tick after")
            << 80 << 240 << MarqueeLabel{209, true} << MarqueeLabel{-2, true};
        QTest::newRow("80: Title2 parks")
            << 80 << 319 << MarqueeLabel{130, true} << MarqueeLabel{210, false};
        // Tick 450 repeats the state of tick 29, 421 ticks later.
        QTest::newRow("80: second round")
            << 80 << 450 << MarqueeLabel{-1, true} << MarqueeLabel{209, true};
        // A long title: the hand-overs wait for the tail (103 and 130).
        QTest::newRow("300: before the hand-over")
            << 300 << 225 << MarqueeLabel{-197, true} << MarqueeLabel{210, false};
        // -198 + 300 = 102 is the first tail below 103, so Title2 starts at 209 on this tick; at
        // tick 225 the tail is exactly 103 and Title2 stays parked.
        QTest::newRow("300: tail below 103")
            << 300 << 226 << MarqueeLabel{-198, true} << MarqueeLabel{209, true};
        QTest::newRow("300: Title parks")
            << 300 << 329 << MarqueeLabel{210, false} << MarqueeLabel{106, true};
        QTest::newRow("300: tail of Title2 above 130")
            << 300 << 605 << MarqueeLabel{210, false} << MarqueeLabel{-170, true};
        // -171 + 300 = 129 is the first tail below 130, so Title is set moving; at -170 the tail
        // is exactly 130.
        QTest::newRow("300: tail of Title2 below 130")
            << 300 << 606 << MarqueeLabel{210, true} << MarqueeLabel{-171, true};
        QTest::newRow("300: Title back on the move")
            << 300 << 607 << MarqueeLabel{209, true} << MarqueeLabel{-172, true};
    }

    void marquee() {
        QFETCH(int, width);
        QFETCH(int, ticks);
        QFETCH(MarqueeLabel, title);
        QFETCH(MarqueeLabel, title2);
        MarqueeLabel first{28, true};
        MarqueeLabel second{kMarqueeParked, false};
        for (int tick = 0; tick < ticks; ++tick)
            StepMarquee(first, second, width);
        QCOMPARE(first.offset, title.offset);
        QCOMPARE(first.moving, title.moving);
        QCOMPARE(second.offset, title2.offset);
        QCOMPARE(second.moving, title2.moving);
    }

    // A non-Latin letter maps by its scan code to the Latin letter on the same key. A Latin key
    // keeps its own letter whatever the scan code, and no scan code or a non-letter key gives 0.
    void latinLetterKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<int>("letter");
        QTest::newRow("Latin P") << int(Qt::Key_P) << 33u << int(Qt::Key_P);
        QTest::newRow("Latin letter without a scan code") << int(Qt::Key_R) << 0u << int(Qt::Key_R);
        QTest::newRow("Russian З on the P key") << 0x417 << 33u << int(Qt::Key_P);
        QTest::newRow("Russian К on the R key") << 0x41A << 27u << int(Qt::Key_R);
        QTest::newRow("Russian А on the F key") << 0x410 << 41u << int(Qt::Key_F);
        QTest::newRow("Russian М on the V key") << 0x41C << 55u << int(Qt::Key_V);
        QTest::newRow("Russian З, no scan code") << 0x417 << 0u << 0;
        // A Latin layout of its own keeps its letters (Dvorak's L on the P key).
        QTest::newRow("Dvorak L") << int(Qt::Key_L) << 33u << int(Qt::Key_L);
        QTest::newRow("a digit key") << int(Qt::Key_1) << 10u << 0;
        QTest::newRow("bracket on a non-letter key") << 0x425 << 34u << 0;
    }

    void latinLetterKey() {
        QFETCH(int, key);
        QFETCH(quint32, scanCode);
        QFETCH(int, letter);
        QCOMPARE(LatinLetterKey(key, scanCode), letter);
    }
};

QTEST_MAIN(PlayerBarTest)
#include "test_playerbar.moc"
