// The settings file (a registry export): its values read, written back and
// read again unchanged.
#include "platform/RegistryText.h"

#include <cstdlib>

using namespace wavelux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<RegEntry> entries = ParseRegistryText(bytes);
    if (ParseRegistryText(SerializeRegistryText(entries)) != entries)
        std::abort();
    for (const auto& [name, value] : entries)
        if (!FindEntry(entries, name))
            std::abort();
    return 0;
}
