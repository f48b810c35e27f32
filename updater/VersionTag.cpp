/*
 * Parses version tags into lists of numbers and compares those lists. IsVersionTag and
 * CompareVersionTags share one parser, which returns an empty list for any tag it rejects.
 */
#include "VersionTag.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wavelux {
namespace {

constexpr std::string_view ProductWord = "wavelux_";
// Nine digits keep each number below 10^9, so value * 10 + digit cannot overflow uint32_t.
constexpr std::size_t MaxDigits = 9;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The numbers of the dotted version, or nothing when it is malformed.
std::vector<std::uint32_t> Numbers(std::string_view tag) {
    // The length check comes first, so the prefix loop never reads past the end.
    if (tag.size() > MaxVersionTagSize || tag.size() < ProductWord.size())
        return {};
    for (std::size_t i = 0; i < ProductWord.size(); ++i)
        if (Lower(tag[i]) != ProductWord[i])
            return {};
    std::vector<std::uint32_t> numbers;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    // Runs one step past the end so the last number is stored like one ended by a dot. An empty
    // part, as in "4..0" or a trailing dot, rejects the tag.
    for (std::size_t i = ProductWord.size(); i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == '.') {
            if (digits == 0)
                return {};
            numbers.push_back(value);
            value = 0;
            digits = 0;
            continue;
        }
        if (tag[i] < '0' || tag[i] > '9' || ++digits > MaxDigits)
            return {};
        value = value * 10 + std::uint32_t(tag[i] - '0');
    }
    // A single number such as "wavelux_4" is rejected.
    if (numbers.size() < 2)
        return {};
    return numbers;
}

} // namespace

bool IsVersionTag(std::string_view tag) {
    return !Numbers(tag).empty();
}

int CompareVersionTags(std::string_view a, std::string_view b) {
    const std::vector<std::uint32_t> left = Numbers(a);
    const std::vector<std::uint32_t> right = Numbers(b);
    // The shorter list is padded with zeros. For "4.0" against "4.0.1", index 2 compares 0 with 1
    // and the result is -1.
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::uint32_t l = i < left.size() ? left[i] : 0;
        const std::uint32_t r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace wavelux
