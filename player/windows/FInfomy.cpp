/*
 * Builds the description window, with no extra flags, and records it in Forms.
 */
#include "windows/FInfomy.h"

#include "windows/Forms.h"

namespace wavelux {

TInfomy::TInfomy()
    : BorderlessWindow("Infomy", nullptr, {}) {
    Forms::Infomy = this;
    resize(300, 120);
}

} // namespace wavelux
