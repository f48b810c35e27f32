#include "windows/FittedTexts.h"

#include "windows/Forms.h"
#include "windows/common/TextFit.h"
#include "windows/popups/FMenuchan.h"
#include "windows/settings/FConfig.h"
#include "windows/small/FSocsety.h"

#include <QLabel>
#include <QPushButton>

namespace wavelux {

void FitChangedTexts() {
    QWidget* const fitted[] = {
        Forms::Socsety ? Forms::Socsety->lTitle : nullptr,     // the share strip's title
        Forms::Config ? Forms::Config->lOpisanie : nullptr,    // the about page's description
        Forms::menuchan ? Forms::menuchan->AddIzbst : nullptr, // add to or remove from favourites
    };
    for (QWidget* control : fitted)
        if (control)
            FitText(control);
}

} // namespace wavelux
