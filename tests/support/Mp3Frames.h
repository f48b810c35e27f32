#pragma once

#include <QString>

namespace wavelux::test {

// The seconds of sound in the whole MPEG audio Layer III frames of a file, as
// far as it has been written: after an ID3v2 tag, frame after frame from their
// headers, up to the first byte that starts none. A Xing or Info frame, which
// holds no sound, is left out. 0 for no such file.
double Mp3Seconds(const QString& path);

} // namespace wavelux::test
