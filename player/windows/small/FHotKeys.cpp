/*
 * Builds the hot-keys window: a rounded background, a small title bar and an inner panel with one
 * row per kRows entry. Each row has an action label translated by SetTexts, a key label with fixed
 * text and a thin separator line. Member pointers in the table let the constructor and SetTexts
 * fill the same named Label fields from one list. showEvent centres the window over the main
 * window.
 */
#include "windows/small/FHotKeys.h"

#include "logic/InterfaceTexts.h"
#include "windows/Forms.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/small/RoundedPanel.h"
#include "windows/small/SmallTitleBar.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace wavelux {

namespace {

// action and key point at the row's two label fields; line is the interface line of the action
// text, and keyText is shown as it stands.
struct HotKeyRow {
    QLabel* THotKeys::*action;
    const char* actionName;
    int line;
    QLabel* THotKeys::*key;
    const char* keyName;
    const char* keyText;
};

const HotKeyRow kRows[] = {
    {&THotKeys::Label1, "Label1", 98, &THotKeys::Label8, "Label8", "V"},
    {&THotKeys::Label2, "Label2", 99, &THotKeys::Label10, "Label10", "UP"},
    {&THotKeys::Label3, "Label3", 100, &THotKeys::Label11, "Label11", "DOWN"},
    {&THotKeys::Label4, "Label4", 101, &THotKeys::Label9, "Label9", "SPACE"},
    {&THotKeys::Label5, "Label5", 102, &THotKeys::Label12, "Label12", "CTRL + R"},
    {&THotKeys::Label6, "Label6", 103, &THotKeys::Label13, "Label13", "CTRL + P"},
    {&THotKeys::Label7, "Label7", 104, &THotKeys::Label14, "Label14", "CTRL + F"},
};

// Row i sits at y = 8 + 31 × i: the seventh row (i = 6) is at 194, and its separator line is at
// 220.
constexpr int kRowPitch = 31;
constexpr int kFirstRow = 8;

QLabel* MakeRowLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize,
                     const char* look, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    Place(label, name, geometry);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    SetLook(label, look);
    return label;
}

} // namespace

THotKeys::THotKeys()
    : BorderlessWindow("HotKeys", nullptr, Qt::Tool) {
    Forms::HotKeys = this;
    resize(343, 278);
    bg = new RoundedPanel(
        this, "bg", {QColor(0xB4, 0xB4, 0xB4), QColor(0xEE, 0xEE, 0xEE), QColor(0x9C, 0x9C, 0x9C)});
    bg->setGeometry(0, 0, 343, 278);
    const SmallTitleBar bar = MakeSmallTitleBar(*this, bg);
    pantopbar = bar.pantopbar;
    lTitle = bar.lTitle;
    Button1 = bar.Button1;
    connect(Button1, &QPushButton::clicked, this, &THotKeys::Button1Click);

    auto* panel = new RoundedPanel(bg, "panel", {});
    // The panel is inset 4 pixels on each side below the 25-pixel title bar, giving 335 by 245 at
    // (4, 29).
    panel->setGeometry(4, 25 + 4, 343 - 8, 278 - 25 - 8);
    // A rowWidth of 315 leaves the key label 151 pixels starting at x = 174, right-aligned against
    // the action label's 164 pixels.
    const int rowWidth = panel->width() - 20;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const HotKeyRow& row = kRows[i];
        const int y = kFirstRow + int(i) * kRowPitch;
        // Assigning through the member pointer sets the named field, such as Label1, that SetTexts
        // later reads.
        this->*row.action = MakeRowLabel(panel, row.actionName, {10, y, 164, 22}, 15,
                                         "hotKeyAction", Qt::AlignLeft);
        this->*row.key = MakeRowLabel(panel, row.keyName, {10 + 164, y, rowWidth - 164, 22}, 14,
                                      "hotKeyKey", Qt::AlignRight);
        (this->*row.key)->setText(QString::fromLatin1(row.keyText));
        auto* line = new QFrame(panel);
        Place(line, "line", {10, y + 26, rowWidth, 1});
        SetLook(line, "hotKeyLine");
    }
}

void THotKeys::SetTexts() {
    lTitle->setText(GetLangLine(97));
    for (const HotKeyRow& row : kRows)
        (this->*row.action)->setText(GetLangLine(row.line));
}

void THotKeys::Button1Click() {
    close();
}

void THotKeys::showEvent(QShowEvent* event) {
    // The base handling runs first, then the window is centred using its current size.
    BorderlessWindow::showEvent(event);
    if (const TMain* main = Forms::Main)
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace wavelux
