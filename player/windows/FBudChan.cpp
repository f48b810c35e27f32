/*
 * Builds the alarm-station chooser as a stay-on-top window and records it in Forms::Budilnikchan.
 */
#include "windows/FBudChan.h"

#include "windows/Forms.h"

namespace wavelux {

TBudilnikchan::TBudilnikchan()
    : BorderlessWindow("Budilnikchan", nullptr, Qt::WindowStaysOnTopHint) {
    Forms::Budilnikchan = this;
    resize(275, 297);
}

} // namespace wavelux
