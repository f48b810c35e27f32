#pragma once

#include "logic/catalogue/CatalogueRecords.h"
#include "logic/userstations/MyChannelRecord.h"

#include <QImage>
#include <QString>

namespace wavelux {

// A catalogue station row, and the favourite copies of such rows: the
// station's record with what the list shows of it. Main thread only.
struct FChannels {
    StationRecord data;
    QImage picture;             // element "icon"
    bool styleselected = false; // selection highlight
    bool active = false;        // playing marker
    bool izb = false;           // favourite box ticked
};

// A station the user added; its id is its line in the user-station file.
struct MyChannels {
    MyChannelRecord data;
    QImage picture;
    bool styleselected = false;
    bool active = false;
};

// The class of a list row, as the row handlers look it up.
enum class RowClass { None, Header, News, FChannels, MyChannels };

} // namespace wavelux
