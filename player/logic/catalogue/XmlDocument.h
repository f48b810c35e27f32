#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace wavelux {

// A parsed XML document in a compact tree: libxml2 parses (by the encoding
// that the declaration names; no network, no DTD loading, no entity expansion,
// the library's default size limits) and the tree keeps elements, text and the
// other nodes in two flat arrays. White-space-only text, which a pretty-printed
// file has between its elements, is not kept, and a stretch of blanks inside a
// text keeps at most kKeptBlanks of them: what the tree holds grows with the
// document's content, not with its blanks. A default-made document is empty.
// Load on one thread at a time; once loaded, any number of threads may read.
class XmlDocument {
public:
    struct Node {
        enum Kind : quint8 { Element, Text, Other }; // Other: comment, processing instruction
        Kind kind = Other;
        quint16 name = 0; // element name id
        quint32 firstChild = kNone;
        quint32 next = kNone;
        quint32 textOffset = 0; // text of a text node in the text buffer
        quint32 textLength = 0;
    };
    static constexpr quint32 kNone = 0xffffffffu;
    static constexpr size_t kKeptBlanks = 4096;

    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Throws std::runtime_error when the bytes are not a well-formed document.
    static XmlDocument Parse(const QByteArray& bytes);

    // A document handed over a piece at a time, so that its bytes are never
    // all held at once. `expectedBytes` (0: unknown) sizes the tree's room.
    class Parser {
    public:
        explicit Parser(qint64 expectedBytes = 0);
        ~Parser();
        Parser(const Parser&) = delete;
        Parser& operator=(const Parser&) = delete;
        // Both throw std::runtime_error once the bytes are not well-formed.
        void feed(const char* data, qsizetype size);
        XmlDocument finish();

    private:
        void check(int result);
        struct State;
        std::unique_ptr<State> state_;
    };

    bool isEmpty() const { return nodes_.empty(); }
    const Node* root() const; // the document element; nullptr when empty

    // The first child element named `name`, or nullptr.
    const Node* childElement(const Node* parent, const char* name) const;
    // The concatenated text below `node`, entity references left out.
    QString text(const Node* node) const;
    QByteArray utf8(const Node* node) const; // the same text, as UTF-8
    // Every child node of `parent`.
    std::vector<const Node*> children(const Node* parent) const;

    // Children of the list element `listName` under the document element, kept
    // after the first call; empty when the document or the list is missing.
    const std::vector<const Node*>& listEntries(const char* listName) const;

    struct Builder;

private:
    void appendText(const Node& node, std::string& out) const;
    template <class Out> Out textAs(const Node* node) const;
    int nameId(const char* name) const; // -1 when no element has it

    std::vector<Node> nodes_; // nodes_[0] is the document element
    std::string texts_;
    std::unordered_map<std::string, quint16> names_;
    mutable std::mutex listsMutex_;
    mutable std::unordered_map<std::string, std::vector<const Node*>> lists_;
};

} // namespace wavelux
