#include "windows/common/TextFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <climits>

namespace wavelux {

namespace {

// Marks the controls whose own style sheet is the fitted size, so that no
// other sheet is ever dropped.
constexpr const char* kFittedProperty = "fittedPixelSize";
// Below this the text would no longer be read comfortably; it is the floor.
constexpr int kSmallestPixelSize = 7;
// The gap that Qt's styles leave between a button's icon and its text.
constexpr int kIconTextGap = 4;

// The room of a button's label: its contents less the icon and the gap the
// style puts after it.
int ButtonTextWidth(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    int width =
        button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    if (!button.icon().isNull())
        width -= button.icon().actualSize(button.iconSize()).width() + kIconTextGap;
    return width;
}

QRect LabelTextRect(const QLabel& label) {
    const int margin = label.margin();
    return label.contentsRect().adjusted(margin, margin, -margin, -margin);
}

bool WrappedFits(const QString& text, const QFontMetrics& metrics, const QRect& area,
                 Qt::Alignment alignment) {
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > area.width())
            return false;
    const QRect lines =
        metrics.boundingRect(QRect(area.topLeft(), QSize(area.width(), INT_MAX / 2)),
                             int(alignment) | Qt::TextWordWrap, text);
    return lines.height() <= area.height();
}

bool Fits(const QWidget& control, const QFont& font) {
    const QFontMetrics metrics(font);
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return metrics.horizontalAdvance(button->text()) <= ButtonTextWidth(*button);
    const auto& label = static_cast<const QLabel&>(control);
    const QRect area = LabelTextRect(label);
    if (label.wordWrap())
        return WrappedFits(label.text(), metrics, area, label.alignment());
    return metrics.horizontalAdvance(label.text()) <= area.width();
}

} // namespace

void FitText(QWidget* control) {
    if (!qobject_cast<QLabel*>(control) && !qobject_cast<QPushButton*>(control))
        return;
    if (!control->styleSheet().isEmpty() && !control->property(kFittedProperty).isValid())
        return;
    if (control->property(kFittedProperty).isValid()) {
        control->setProperty(kFittedProperty, QVariant());
        control->setStyleSheet(QString());
    }
    control->ensurePolished();
    QFont font = control->font();
    if (Fits(*control, font))
        return;
    int size = QFontInfo(font).pixelSize();
    while (--size > kSmallestPixelSize) {
        font.setPixelSize(size);
        if (Fits(*control, font))
            break;
    }
    size = std::max(size, kSmallestPixelSize);
    // The look's rules set the size, so the control's own font would give way
    // to them; a sheet of its own is read after them.
    control->setProperty(kFittedProperty, size);
    control->setStyleSheet(QStringLiteral("font-size: %1px;").arg(size));
}

} // namespace wavelux
