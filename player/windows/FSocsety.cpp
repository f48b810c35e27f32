/*
 * Builds the share strip, with no extra flags, and records it in Forms.
 */
#include "windows/FSocsety.h"

#include "windows/Forms.h"

namespace wavelux {

TSocsety::TSocsety()
    : BorderlessWindow("Socsety", nullptr, {}) {
    Forms::Socsety = this;
    resize(317, 41);
}

} // namespace wavelux
