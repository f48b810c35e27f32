/*
 * Builds the title popup as a tool window, not kept on top, recorded in Forms.
 */
#include "windows/FMenutitle.h"

#include "windows/Forms.h"

namespace wavelux {

TMenutitle::TMenutitle()
    : BorderlessWindow("Menutitle", nullptr, Qt::Tool) {
    Forms::Menutitle = this;
    resize(227, 118);
}

} // namespace wavelux
