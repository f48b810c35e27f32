#pragma once

// What a control needs and has for its text: the advance of the text in the
// control's own font, and the width the control leaves it once the style
// sheet's border and padding, an icon or an indicator are taken off. The
// rooms are asked of the style the control is drawn with, so they are the
// rectangles its text is painted into.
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

// The width a button's label is drawn in: its contents (for a check box or
// a tab, beside the indicator, inside the padding) less the icon and the
// space the style puts after it.
inline int ButtonRoom(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QStyle::SubElement contents =
        qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
        : qobject_cast<const QCheckBox*>(button)  ? QStyle::SE_CheckBoxContents
                                                  : QStyle::SE_PushButtonContents;
    int room = button->style()->subElementRect(contents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->icon().actualSize(button->iconSize()).width() + 4;
    return room;
}

// The text area of a label: its contents rectangle (the style sheet's box
// already taken off) less its margin and indent.
inline QRect LabelTextRect(const QLabel* label) {
    QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                -label->margin());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth())
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    if (indent > 0) {
        if (label->alignment() & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        if (label->alignment() & Qt::AlignRight)
            area.setRight(area.right() - indent);
    }
    return area;
}

inline void CheckLabel(const QLabel* label, QList<CutText>& cuts) {
    const QString text = label->text();
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(label->font());
    const QRect area = LabelTextRect(label);
    if (!label->wordWrap()) {
        const int need = metrics.horizontalAdvance(text);
        if (need > area.width())
            cuts.append({ControlPath(label), text, need, area.width()});
        return;
    }
    // Wrapped: every word on a line of its own at most, the lines within the height.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (const int need = metrics.horizontalAdvance(word); need > area.width())
            cuts.append({ControlPath(label), word, need, area.width()});
    const QRect lines = metrics.boundingRect(QRect(area.topLeft(), QSize(area.width(), 100000)),
                                             int(label->alignment()) | Qt::TextWordWrap, text);
    if (lines.height() > area.height())
        cuts.append({ControlPath(label) + QStringLiteral(" (height)"), text, lines.height(),
                     area.height()});
}

inline void CheckButton(const QAbstractButton* button, QList<CutText>& cuts) {
    const QString text = button->text();
    if (text.isEmpty())
        return;
    const int need = QFontMetrics(button->font()).horizontalAdvance(text);
    if (const int room = ButtonRoom(button); need > room)
        cuts.append({ControlPath(button), text, need, room});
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
inline QList<CutText> CutTextsIn(const QWidget* window, const QList<const QWidget*>& data = {}) {
    QList<CutText> cuts;
    QList<const QWidget*> controls{window};
    for (const QWidget* child : window->findChildren<QWidget*>())
        controls.append(child);
    for (const QWidget* control : controls) {
        if (!control->isVisible() || data.contains(control))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(control))
            CheckLabel(label, cuts);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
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
