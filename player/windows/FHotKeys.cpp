/*
 * Builds the hot-key window, with no extra flags, and records it in Forms.
 */
#include "windows/FHotKeys.h"

#include "windows/Forms.h"

namespace wavelux {

THotKeys::THotKeys()
    : BorderlessWindow("HotKeys", nullptr, {}) {
    Forms::HotKeys = this;
    resize(300, 260);
}

} // namespace wavelux
