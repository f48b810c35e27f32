#pragma once

#include <QString>

namespace wavelux {

// The updater's six texts in two languages.
enum UpdaterTextRow {
    TextUpdate = 0,         // Closeandter before the download
    TextCancelDownload = 1, // Closeandter during the download
    TextCancel = 2,         // Button1
    TextServerDown = 3,     // the message after a failed update
    TextNewVersion = 4,     // Label2
    TextTitle = 5,          // Label3
};

// The language code of this run: the first argument, "ru" without one. Main thread.
extern QString UpdaterLang;

// Row `row` in Russian when UpdaterLang is exactly "ru", else in English.
QString UpdaterLangText(UpdaterTextRow row);

} // namespace wavelux
