#pragma once

#include <QString>

namespace wavelux::test {

// "http://127.0.0.1:<port>" on a loopback port where nothing listens.
QString DeadLoopbackAddress();

} // namespace wavelux::test
