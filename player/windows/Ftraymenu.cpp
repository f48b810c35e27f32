/*
 * Builds the notification-area popup as a stay-on-top tool window, recorded in Forms::Traymenu.
 */
#include "windows/Ftraymenu.h"

#include "windows/Forms.h"

namespace wavelux {

TTraymenu::TTraymenu()
    : BorderlessWindow("Traymenu", nullptr, Qt::WindowStaysOnTopHint | Qt::Tool) {
    Forms::Traymenu = this;
    resize(179, 75);
}

} // namespace wavelux
