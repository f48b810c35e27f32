#pragma once

#include "logic/catalogue/CatalogueRecords.h"
#include "logic/catalogue/XmlDocument.h"

namespace wavelux {

// The catalogue build worker's part: reads the document into detached records.
// Each list ends silently at its first bad entry, so each is a prefix of its
// document list; a document without catalogue gives three empty lists. Reads
// only `doc`; call it on a worker while nothing loads into `doc`. Never throws.
CatalogueRecords BuildCatalogueThread(const XmlDocument& doc) noexcept;

} // namespace wavelux
