#pragma once

#include "logic/playerbar/TitleMarquee.h"

#include <QImage>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

namespace wavelux {

class GradientRect;

// The two title texts of the marquee, drawn by hand on the strip's white, so
// that a step repaints only the spans of the texts that moved and none of the
// styled panels below. Texts are plain text, never markup. Main thread only.
class TitleStrip : public QWidget {
public:
    // The first text shows the title and the status texts; the second follows
    // it round the strip.
    enum Label { First = 0, Second = 1 };

    explicit TitleStrip(QWidget* parent);

    QString Text(Label label) const { return labels_[label].text; }
    // Shows the text at once; a text wider than its label widens the label,
    // as an auto-sizing label does.
    void SetText(Label label, const QString& text);
    // Both texts as a new title: the first moving from 28, the second parked,
    // both as wide as the first text and 50 more.
    void LayOut();
    // One step of the marquee; nothing moves while the first text is empty.
    void Step();
    // Fades laid over the strip: a step repaints nothing where they are
    // opaque, since no change shows there.
    void SetCovers(std::vector<GradientRect*> covers) { covers_ = std::move(covers); }

    MarqueeLabel Place(Label label) const { return labels_[label].place; }
    int LabelWidth(Label label) const { return labels_[label].width; }
    bool Shown(Label label) const { return labels_[label].shown; }
    // Where a text is drawn, in the strip's coordinates.
    QRect LabelRect(Label label) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Entry {
        QString text;
        MarqueeLabel place;
        int width = 0;
        bool shown = false;
        // The text as drawn on the strip's white, made on first need: a step
        // copies pixels instead of shaping the text again.
        QImage picture;
        // For each column of the picture, whether the text left any ink in it.
        std::vector<bool> ink;
        // The text shaped once, for the columns where both texts inked; kept only
        // when it draws the very pixels of the plain drawing.
        std::unique_ptr<QTextLayout> layout;
    };

    // Where a text would be drawn with its left edge at `offset`.
    QRect LabelRectAt(Label label, int offset) const;
    // Whether a cover is shown over the strip.
    bool LiesOver(const GradientRect& cover) const;
    // Moves a label; the part of the strip to paint again.
    QRect Move(Label label, MarqueeLabel place);
    // The part of the strip, clear of the covers, where this step moves every
    // text one pixel left and nothing else changes; empty when there is none.
    QRect GlideArea(const std::array<MarqueeLabel, 2>& next) const;
    // The strip less what opaque covers hide; taken again only after the
    // strip or a cover moved, resized, showed, hid or was drawn anew.
    QRegion ShownArea();
    // Draws a text's label at its place, as it lies on the strip.
    static void DrawText(QPainter& painter, const Entry& text, const QRect& area);
    static void DrawLayout(QPainter& painter, const QTextLayout& layout, const QRect& area);
    // Makes the text's picture and layout when they are missing or stale.
    void Prepare(Entry& text);
    // The columns of `span` where a text left ink, in the strip's coordinates.
    QRegion InkIn(Label label, const QRect& span) const;
    // Paints where the two labels overlap, the second beneath the first:
    // copied from their pictures except where both texts left ink.
    void PaintOverlapping(QPainter& painter, const QRegion& dirty);

    std::array<Entry, 2> labels_;
    std::vector<GradientRect*> covers_;
    struct CoverPlace {
        QRect geometry;
        bool visible = false;
        int version = 0;
        bool operator==(const CoverPlace&) const = default;
    };
    std::vector<CoverPlace> shownAt_;
    QRegion shown_;
};

} // namespace wavelux
