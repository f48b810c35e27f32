#pragma once

#include <QString>

namespace wavelux {

// The station that plays or played last: its row's index in its array and the
// row's class name, "FChannels" (catalogue) or "MyChannels" (user station).
// Main thread only.
struct Activchannel {
    int id = -1;
    QString classnames;

    bool ischannel() const { return classnames == QLatin1String("FChannels"); }
    bool ismychannel() const { return classnames == QLatin1String("MyChannels"); }
};

} // namespace wavelux
