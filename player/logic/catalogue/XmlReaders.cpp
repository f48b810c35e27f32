#include "logic/catalogue/XmlReaders.h"

#include <stdexcept>
#include <string>

namespace wavelux {

namespace {

const XmlDocument::Node* Root(const XmlDocument& doc) {
    if (doc.isEmpty())
        throw std::runtime_error("no document loaded");
    return doc.root();
}

const XmlDocument::Node* Entry(const XmlDocument& doc, const char* list, int index) {
    Root(doc);
    const auto& entries = doc.listEntries(list);
    if (index < 0 || size_t(index) >= entries.size())
        throw std::runtime_error(std::string("no entry ") + std::to_string(index) + " in " + list);
    return entries[size_t(index)];
}

} // namespace

qint32 ParseXmlInt(const QString& text, const char* field) {
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error(std::string("\"") + field + "\" is not a number");
    return value;
}

int XmlItemCount(const XmlDocument& doc, const char* list) {
    return doc.isEmpty() ? 0 : int(doc.listEntries(list).size());
}

QString XmlItemStr(const XmlDocument& doc, const char* list, int index, const char* field) {
    return XmlDocument::Text(XmlDocument::ChildElement(Entry(doc, list, index), field));
}

qint32 XmlItemInt(const XmlDocument& doc, const char* list, int index, const char* field) {
    return ParseXmlInt(XmlItemStr(doc, list, index, field), field);
}

QString XmlRootStr(const XmlDocument& doc, const char* name) {
    return XmlDocument::Text(XmlDocument::ChildElement(Root(doc), name));
}

qint32 XmlRootInt(const XmlDocument& doc, const char* name) {
    return ParseXmlInt(XmlRootStr(doc, name), name);
}

} // namespace wavelux
