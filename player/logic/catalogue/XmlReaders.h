#pragma once

#include "logic/catalogue/XmlDocument.h"

#include <QString>

namespace wavelux {

// Readers of a loaded document. Each throws std::runtime_error on any error:
// no document, an index out of range, an integer field that is empty or not a
// signed 32-bit decimal number. A missing field element reads as empty text.

// Entries of the list `list` under the document element; 0 without document or list.
int XmlItemCount(const XmlDocument& doc, const char* list);
// Field `field` of entry `index` of the list `list`.
qint32 XmlItemInt(const XmlDocument& doc, const char* list, int index, const char* field);
QString XmlItemStr(const XmlDocument& doc, const char* list, int index, const char* field);
// The child element `name` of the document element.
qint32 XmlRootInt(const XmlDocument& doc, const char* name);
QString XmlRootStr(const XmlDocument& doc, const char* name);

// A signed 32-bit decimal number, blanks around it allowed; throws otherwise.
qint32 ParseXmlInt(QStringView text, const char* field);

// The item readers over one list, the list looked up once: what a pass over
// every entry uses. Same results and failures as the functions above.
class XmlListReader {
public:
    XmlListReader(const XmlDocument& doc, const char* list);
    int count() const { return int(entries_.size()); }
    QString str(int index, const char* field) const;
    QByteArray utf8(int index, const char* field) const; // the text as UTF-8
    qint32 integer(int index, const char* field) const;

private:
    const XmlDocument::Node* field(int index, const char* name) const;
    const XmlDocument& doc_;
    const char* list_;
    const std::vector<const XmlDocument::Node*>& entries_;
};

} // namespace wavelux
