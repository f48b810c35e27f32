/*
 * Builds the add/edit dialog, with no extra window flags, and records it in Forms.
 */
#include "windows/FAddEdit.h"

#include "windows/Forms.h"

namespace wavelux {

TAddEdit::TAddEdit()
    : BorderlessWindow("AddEdit", nullptr, {}) {
    Forms::AddEdit = this;
    resize(400, 300);
}

} // namespace wavelux
