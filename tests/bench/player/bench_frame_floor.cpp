// The toolkit's own cost for the player's frames: a bare window, frameless and
// translucent like the main window and of its size, that shows the same frames
// at the same paces and sizes and does nothing else. Every 50 ms 27 bars over a
// picture are repainted at once, as the spectrum is; every 55 ms a title strip
// moves one pixel and a marker cell's three bars change, both through one
// update, as the marquee and the playing marker do. bench_player measures it
// beside the player: what the player's main thread spends above it is its own
// work.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

namespace {

constexpr int kBars = 27;

// An opaque widget that copies a picture made once, with a little drawn over it.
class FramePart : public QWidget {
public:
    FramePart(QWidget* parent, const QRect& place, QImage picture)
        : QWidget(parent)
        , picture_(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(place);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Paint(painter);
    }
    virtual void Paint(QPainter& painter) = 0;
    QImage picture_;
};

class Bars : public FramePart {
public:
    using FramePart::FramePart;
    void Tick() {
        // The levels of a moving spectrum: every bar changes.
        for (int& level : levels_) {
            seed_ = seed_ * 1664525u + 1013904223u;
            level = int(seed_ >> 24) % height();
        }
        repaint();
    }

protected:
    void Paint(QPainter& painter) override {
        painter.drawImage(0, 0, picture_);
        for (int bar = 0; bar < kBars; ++bar)
            painter.fillRect(bar * 6 + 1, height() - levels_[size_t(bar)], 4, levels_[size_t(bar)],
                             QColor(0x3C, 0x9B, 0xE6));
    }

private:
    std::array<int, kBars> levels_{};
    std::uint32_t seed_ = 1;
};

class Strip : public FramePart {
public:
    using FramePart::FramePart;
    void Step() {
        offset_ = offset_ + picture_.width() < 0 ? width() : offset_ - 1;
        update();
    }

protected:
    void Paint(QPainter& painter) override {
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(offset_, 0, picture_);
    }

private:
    int offset_ = 28;
};

class Marker : public FramePart {
public:
    using FramePart::FramePart;
    void Turn() {
        frame_ = (frame_ + 1) % 9;
        update();
    }

protected:
    void Paint(QPainter& painter) override {
        // Three small bars rising and falling, as the playing row's marker.
        painter.drawImage(0, 0, picture_);
        for (int bar = 0; bar < 3; ++bar) {
            const int level = 3 + (frame_ + bar * 3) % 9;
            painter.fillRect(8 + bar * 5, 19 - level, 3, level, QColor(0x8C, 0xB7, 0xC9));
        }
    }

private:
    int frame_ = 0;
};

QImage Filled(const QSize& size, const QColor& colour) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

QImage TitlePicture(const QFont& font) {
    const QString title = QStringLiteral("Bench Artist - A Title Long Enough To Run Across");
    QImage picture = Filled(QSize(QFontMetrics(font).horizontalAdvance(title), 16), Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(QColor(0x70, 0x6D, 0x6D));
    painter.drawText(picture.rect(), Qt::AlignLeft | Qt::AlignVCenter, title);
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_frame_floor"));
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(367, 577);
    QWidget body(&window);
    body.setGeometry(window.rect());
    body.setAutoFillBackground(true);

    Bars bars(&body, {194, 87, 165, 29}, Filled({165, 29}, QColor(0x20, 0x22, 0x28)));
    Strip strip(&body, {65, 66, 218, 18}, TitlePicture(window.font()));
    Marker marker(&body, {300, 160, 38, 26}, Filled({38, 26}, Qt::white));

    QTimer spectrum;
    QObject::connect(&spectrum, &QTimer::timeout, &bars, &Bars::Tick);
    spectrum.start(50);
    QTimer marquee;
    QObject::connect(&marquee, &QTimer::timeout, &window, [&] {
        strip.Step();
        marker.Turn();
    });
    marquee.start(55);
    window.show();
    return app.exec();
}
