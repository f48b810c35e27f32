#pragma once

#include <string>
#include <string_view>

namespace wavelux {

// The header lines of a stream's answer as libcurl hands them over, one a call.
// Pure functions, any thread.

// `s` with its ASCII letters in lower case: header names, types, schemes.
std::string AsciiLower(std::string_view s);

// Adds one line to `headers`; a status line ("HTTP/..." or "ICY ...") starts a
// new answer (after a redirect or 100) and clears what came before.
void AddHeaderLine(std::string& headers, std::string_view line);

// The value of header `name` (lower case) in "Name: value" lines, blanks
// around it removed, or empty.
std::string HeaderValue(std::string_view headers, std::string_view name);

// The leading decimal digits of a header value; 0 when there are none or the
// number is implausibly large.
long HeaderNumber(std::string_view value);

} // namespace wavelux
