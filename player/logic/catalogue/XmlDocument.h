#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace wavelux {

// A parsed XML document (libxml2). Parsed from bytes by the encoding that the
// declaration names; no network, no DTD loading, no entity expansion, the
// library's default size limits. A default-made document is empty.
// Load on one thread at a time; once loaded, any number of threads may read.
class XmlDocument {
public:
    using Node = _xmlNode;

    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Throws std::runtime_error when the bytes are not a well-formed document.
    static XmlDocument Parse(const QByteArray& bytes);

    bool isEmpty() const { return !doc_; }
    Node* root() const; // the document element; nullptr when empty

    // The first child element named `name`, or nullptr.
    static Node* ChildElement(const Node* parent, const char* name);
    // The concatenated text below `node`, entity references left out.
    static QString Text(const Node* node);
    // The entries of `parent`: every child node except white-space-only text,
    // which a pretty-printed file has between its elements.
    static std::vector<Node*> Entries(const Node* parent);

    // Entries of the list element `listName` under the document element, kept
    // after the first call; empty when the document or the list is missing.
    const std::vector<Node*>& listEntries(const char* listName) const;

private:
    struct Freer {
        void operator()(_xmlDoc* doc) const;
    };
    std::unique_ptr<_xmlDoc, Freer> doc_;
    mutable std::mutex listsMutex_;
    mutable std::unordered_map<std::string, std::vector<Node*>> lists_;
};

} // namespace wavelux
