#pragma once

// Whether a control shows its whole text. Labels, buttons and list entries are
// painted as they are and with room to spare, and compared: what is cut
// shows as a difference. Drop-down boxes and prompts are measured against the
// rectangles that the style they are drawn with gives their text.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace wavelux::test {

// A text that does not fit: which control, its text, what it needs and has.
struct CutText {
    QString control;
    QString text;
    int need = 0;
    int room = 0;
};

// The control's names from its window down; a drop-down list's window is
// named after its box.
inline QString ControlPath(const QWidget* control) {
    QStringList names;
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (widget->isWindow() && widget->parentWidget())
            return ControlPath(widget->parentWidget()) + QStringLiteral(" list");
        names.prepend(widget->objectName().isEmpty()
                          ? QString::fromLatin1(widget->metaObject()->className())
                          : widget->objectName());
        if (widget->isWindow())
            break;
    }
    return names.join(u'/');
}

inline QString Describe(const CutText& cut) {
    return QStringLiteral("%1 \"%2\": needs %3, has %4")
        .arg(cut.control, cut.text)
        .arg(cut.need)
        .arg(cut.room);
}

// A control painted at `size` (its own children left out), with or without
// what it shows: its text, and a button's icon. The control is back at its
// own size, text and icon before the event loop runs again.
inline QImage PaintControl(QWidget* control, QSize size, bool withContent) {
    const QSize ownSize = control->size();
    const QSize ownMinimum = control->minimumSize();
    const QSize ownMaximum = control->maximumSize();
    auto* label = qobject_cast<QLabel*>(control);
    auto* button = qobject_cast<QAbstractButton*>(control);
    const QString text = label ? label->text() : button->text();
    const QIcon icon = button ? button->icon() : QIcon();
    if (!withContent) {
        if (label)
            label->setText(QString());
        if (button) {
            button->setText(QString());
            button->setIcon(QIcon());
        }
    }
    control->setMinimumSize(0, 0);
    control->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    control->resize(size);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    control->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    control->resize(ownSize);
    control->setMinimumSize(ownMinimum);
    control->setMaximumSize(ownMaximum);
    if (!withContent) {
        if (label)
            label->setText(text);
        if (button) {
            button->setText(text);
            button->setIcon(icon);
        }
    }
    return picture;
}

// What the control draws of its content at `size`: the pixels in which its
// paint with the content differs from its paint without, and their box.
struct Ink {
    QImage mask; // cut to the box
    QRect box;
};

inline Ink InkAt(QWidget* control, QSize size) {
    const QImage with = PaintControl(control, size, true);
    const QImage without = PaintControl(control, size, false);
    QImage mask(size, QImage::Format_Mono);
    mask.fill(0);
    QRect box;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                mask.setPixel(x, y, 1);
                box |= QRect(x, y, 1, 1);
            }
    return {mask.copy(box), box};
}

// A label or button: painted at its own size it must draw its content as it
// draws it with room to spare (wider, or for a wrapped label taller), where
// nothing is cut. A wrapped label's lines must also stay off the right edge
// of its contents, where a word too long for a line is cut.
inline void CheckPainted(QWidget* control, const QString& text, bool wrapped,
                         QList<CutText>& cuts) {
    constexpr int kSpare = 400;
    const QSize own = control->size();
    const Ink inside = InkAt(control, own);
    const Ink spare = InkAt(control, own + (wrapped ? QSize(0, kSpare) : QSize(kSpare, 0)));
    if (inside.mask != spare.mask) {
        if (wrapped)
            cuts.append({ControlPath(control) + QStringLiteral(" (height)"), text,
                         spare.box.height(), inside.box.height()});
        else
            cuts.append({ControlPath(control), text, spare.box.width(), inside.box.width()});
        return;
    }
    const int edge = control->contentsRect().right();
    if (wrapped && spare.box.right() >= edge)
        cuts.append({ControlPath(control), text, spare.box.right() + 1, edge});
}

inline void CheckLabel(QLabel* label, QList<CutText>& cuts) {
    if (!label->text().isEmpty())
        CheckPainted(label, label->text(), label->wordWrap(), cuts);
}

inline void CheckButton(QAbstractButton* button, QList<CutText>& cuts) {
    if (!button->text().isEmpty())
        CheckPainted(button, button->text(), false, cuts);
}

// The text shown in a drop-down box: its edit field, left of the arrow.
inline void CheckComboText(const QComboBox* combo, QList<CutText>& cuts) {
    const QString text = combo->currentText();
    if (text.isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = text;
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    int room = field.width();
    if (!option.currentIcon.isNull())
        room -= combo->iconSize().width() + 4;
    const int need = QFontMetrics(combo->font()).horizontalAdvance(text);
    if (need > room)
        cuts.append({ControlPath(combo), text, need, room});
}

// The prompt of an empty edit box, inside its frame and the edit's own margin.
inline void CheckPrompt(const QLineEdit* edit, QList<CutText>& cuts) {
    const QString text = edit->placeholderText();
    if (text.isEmpty() || !edit->text().isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kEditOwnMargin = 2; // on each side, as QLineEdit keeps it
    const int room = contents.width() - margins.left() - margins.right() - 2 * kEditOwnMargin;
    const int need = QFontMetrics(edit->font()).horizontalAdvance(text);
    if (need > room)
        cuts.append({ControlPath(edit) + QStringLiteral(" (prompt)"), text, need, room});
}

// An entry of a list painted by the list's own delegate, `width` wide.
inline QImage PaintEntry(const QAbstractItemView* view, const QModelIndex& index, int width,
                         int height) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = QRect(0, 0, width, height);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.textElideMode = view->textElideMode();
    option.widget = view;
    view->itemDelegateForIndex(index)->paint(&painter, option, index);
    return picture;
}

// One past the last column in which something is drawn: a column that
// differs from the picture's last one, which holds only the background.
inline int DrawnEnd(const QImage& picture) {
    const int last = picture.width() - 1;
    for (int x = last - 1; x >= 0; --x)
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixel(x, y) != picture.pixel(last, y))
                return x + 1;
    return 0;
}

inline bool SameColumns(const QImage& a, const QImage& b, int columns) {
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// Every entry of a list: its delegate (whichever style draws it) must paint
// it in the entry's width exactly as it paints it with room to spare, its
// text ending inside. What an entry needs is the narrowest such width.
inline void CheckEntries(const QAbstractItemView* view, QList<CutText>& cuts) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    constexpr int kSpare = 400;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect rect = view->visualRect(index);
        // Entries span the viewport; a rectangle from before the list took
        // its width may still be wider.
        const int width = std::min(rect.right() + 1, view->viewport()->width()) - rect.left();
        if (text.isEmpty() || width <= 0 || rect.height() <= 0)
            continue;
        const QImage spare = PaintEntry(view, index, width + kSpare, rect.height());
        const int drawn = DrawnEnd(spare);
        const auto whole = [&](int at) {
            return drawn <= at &&
                   SameColumns(PaintEntry(view, index, at, rect.height()), spare, drawn);
        };
        if (whole(width))
            continue;
        int need = std::max(width + 1, drawn);
        while (need < width + kSpare && !whole(need))
            ++need;
        cuts.append({ControlPath(view) + QStringLiteral("[%1]").arg(row), text, need, width});
    }
}

// Every text-bearing control of `window` that is shown, but those in `data`
// (controls that show the user's data, of any length, by design).
inline QList<CutText> CutTextsIn(QWidget* window, const QList<const QWidget*>& data = {}) {
    QList<CutText> cuts;
    QList<QWidget*> controls{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        controls.append(child);
    for (QWidget* control : controls) {
        if (!control->isVisible() || data.contains(control))
            continue;
        if (auto* label = qobject_cast<QLabel*>(control))
            CheckLabel(label, cuts);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            CheckButton(button, cuts);
        else if (const auto* combo = qobject_cast<const QComboBox*>(control))
            CheckComboText(combo, cuts);
        else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            CheckPrompt(edit, cuts);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(control))
            CheckEntries(view, cuts);
    }
    return cuts;
}

} // namespace wavelux::test
