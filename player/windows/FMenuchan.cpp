/*
 * Builds the catalogue row popup as a stay-on-top tool window, recorded in Forms::menuchan.
 */
#include "windows/FMenuchan.h"

#include "windows/Forms.h"

namespace wavelux {

Tmenuchan::Tmenuchan()
    : BorderlessWindow("menuchan", nullptr, Qt::WindowStaysOnTopHint | Qt::Tool) {
    Forms::menuchan = this;
    resize(190, 115);
}

} // namespace wavelux
