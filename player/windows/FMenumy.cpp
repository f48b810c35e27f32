/*
 * Builds the user row popup as a stay-on-top tool window, recorded in Forms.
 */
#include "windows/FMenumy.h"

#include "windows/Forms.h"

namespace wavelux {

TMenumy::TMenumy()
    : BorderlessWindow("Menumy", nullptr, Qt::WindowStaysOnTopHint | Qt::Tool) {
    Forms::Menumy = this;
    resize(180, 154);
}

} // namespace wavelux
