#pragma once

// Version tags as the version host announces them: "Wavelux_" (the product
// word in any letter case) and a dotted version of decimal numbers, e.g.
// "Wavelux_4.0.5". Plain C++, so that the signing tool shares it. Any thread.

#include <string_view>

namespace wavelux {

inline constexpr std::size_t MaxVersionTagSize = 64;

// Whether `tag` is a version tag: the product word, then at least two numbers
// of one to nine digits joined by dots, and no more than MaxVersionTagSize bytes.
bool IsVersionTag(std::string_view tag);

// Below 0 when `a` names an older version than `b`, 0 for the same version
// (missing numbers count as 0: "4.0" is "4.0.0"), above 0 when newer.
// Both must be version tags.
int CompareVersionTags(std::string_view a, std::string_view b);

} // namespace wavelux
