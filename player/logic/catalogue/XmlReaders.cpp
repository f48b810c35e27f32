/*
 * Reads fields from a loaded XmlDocument. A list's entries come once from the document's cached
 * listEntries, and a field is the first child element of that name under an entry, read as text or
 * parsed as a 32-bit integer. Each failure becomes a std::runtime_error naming the list, the entry
 * or the field.
 */
#include "logic/catalogue/XmlReaders.h"

#include <stdexcept>
#include <string>

namespace wavelux {

namespace {

const XmlDocument& Loaded(const XmlDocument& doc) {
    if (doc.isEmpty())
        throw std::runtime_error("no document loaded");
    return doc;
}

} // namespace

qint32 ParseXmlInt(QStringView text, const char* field) {
    bool ok = false;
    // trimmed drops blanks at both ends, so " 42 " reads 42; empty text, "4x" or a value beyond 32
    // bits leaves ok false.
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error(std::string("\"") + field + "\" is not a number");
    return value;
}

XmlListReader::XmlListReader(const XmlDocument& doc, const char* list)
    : doc_(doc)
    , list_(list)
    , entries_(doc.listEntries(list)) {}

const XmlDocument::Node* XmlListReader::field(int index, const char* name) const {
    // Checked on each read, so on an empty document the error is "no document loaded" rather than
    // "no entry".
    Loaded(doc_);
    if (index < 0 || index >= count())
        throw std::runtime_error(std::string("no entry ") + std::to_string(index) + " in " + list_);
    return doc_.childElement(entries_[size_t(index)], name);
}

QString XmlListReader::str(int index, const char* name) const {
    return doc_.text(field(index, name));
}

QByteArray XmlListReader::utf8(int index, const char* name) const {
    return doc_.utf8(field(index, name));
}

qint32 XmlListReader::integer(int index, const char* name) const {
    return ParseXmlInt(str(index, name), name);
}

int XmlItemCount(const XmlDocument& doc, const char* list) {
    return doc.isEmpty() ? 0 : XmlListReader(doc, list).count();
}

QString XmlItemStr(const XmlDocument& doc, const char* list, int index, const char* field) {
    return XmlListReader(doc, list).str(index, field);
}

qint32 XmlItemInt(const XmlDocument& doc, const char* list, int index, const char* field) {
    return XmlListReader(doc, list).integer(index, field);
}

QString XmlRootStr(const XmlDocument& doc, const char* name) {
    return doc.text(doc.childElement(Loaded(doc).root(), name));
}

qint32 XmlRootInt(const XmlDocument& doc, const char* name) {
    return ParseXmlInt(XmlRootStr(doc, name), name);
}

} // namespace wavelux
