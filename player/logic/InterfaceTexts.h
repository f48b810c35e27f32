#pragma once

#include <QString>

namespace wavelux {

// The numbered interface lines in the two languages, held in the embedded
// resources ":/texts/EN" and ":/texts/RU". Main thread only.

inline constexpr int InterfaceLineCount = 105;

// The program-wide language code, "ru" until set. Exactly "ru" selects the
// Russian texts; every other code the English ones.
QString LanguageCode();
void SetLanguageCode(const QString& code);

// Line `line` (1-based) in the language current at the call. A line outside
// 1..InterfaceLineCount or an unreadable table gives an empty text and is
// reported to LogError.
QString GetLangLine(int line);

} // namespace wavelux
