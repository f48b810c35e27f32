#pragma once

#include <QRect>

class QAbstractButton;
class QApplication;
class QPushButton;
class QWidget;

namespace wavelux {

// The style book: one Qt style sheet whose rules select a widget by its "look"
// property, the name of the look a control carries.
void InstallStyleBook(QApplication& app);
void SetLook(QWidget* widget, const char* look);

// A button of the player's windows: no keyboard focus (a space on a focused
// button would toggle it a second time), hand cursor, optional look and toggle.
QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const char* look,
                        bool toggle = false);
// Sets up `button` as MakeButton does one of its own.
QPushButton* SetUpButton(QPushButton* button, const char* name, QRect geometry, const char* look,
                         bool toggle = false);

// Names a child and places it, in parent coordinates.
void Place(QWidget* widget, const char* name, QRect geometry);

} // namespace wavelux
