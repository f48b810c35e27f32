#include "logic/catalogue/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdexcept>
#include <string>

namespace wavelux {

namespace {

bool IsBlank(const xmlChar* text) {
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

void AppendText(const xmlNode* node, std::string& out) {
    for (const xmlNode* n = node->children; n; n = n->next) {
        switch (n->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (n->content)
                out += reinterpret_cast<const char*>(n->content);
            break;
        case XML_ELEMENT_NODE:
            AppendText(n, out);
            break;
        default: // entity references stay unexpanded; comments carry no text
            break;
        }
    }
}

} // namespace

void XmlDocument::Freer::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

XmlDocument::XmlDocument() {
    // The library's global set-up must run once before threads parse.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

XmlDocument::~XmlDocument() = default;

XmlDocument::XmlDocument(XmlDocument&& other) noexcept
    : XmlDocument() {
    *this = std::move(other);
}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
    if (this != &other) {
        std::scoped_lock lock(listsMutex_, other.listsMutex_);
        doc_ = std::move(other.doc_);
        lists_ = std::move(other.lists_);
        other.lists_.clear();
    }
    return *this;
}

XmlDocument XmlDocument::Parse(const QByteArray& bytes) {
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* parsed = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    if (!parsed) {
        const xmlError* e = xmlGetLastError();
        throw std::runtime_error(std::string("not well-formed XML: ") +
                                 (e && e->message ? e->message : "unknown"));
    }
    XmlDocument doc;
    doc.doc_.reset(parsed);
    if (!doc.root())
        throw std::runtime_error("XML without a document element");
    return doc;
}

XmlDocument::Node* XmlDocument::root() const {
    return doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr;
}

XmlDocument::Node* XmlDocument::ChildElement(const Node* parent, const char* name) {
    if (!parent)
        return nullptr;
    const auto* wanted = reinterpret_cast<const xmlChar*>(name);
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, wanted))
            return n;
    return nullptr;
}

QString XmlDocument::Text(const Node* node) {
    if (!node)
        return {};
    // The common case, one text child, needs no intermediate copy.
    if (node->children && !node->children->next && node->children->type == XML_TEXT_NODE)
        return QString::fromUtf8(reinterpret_cast<const char*>(node->children->content));
    std::string text;
    AppendText(node, text);
    return QString::fromStdString(text);
}

std::vector<XmlDocument::Node*> XmlDocument::Entries(const Node* parent) {
    std::vector<Node*> entries;
    if (!parent)
        return entries;
    for (xmlNode* n = parent->children; n; n = n->next)
        if (!(n->type == XML_TEXT_NODE && IsBlank(n->content)))
            entries.push_back(n);
    return entries;
}

const std::vector<XmlDocument::Node*>& XmlDocument::listEntries(const char* listName) const {
    std::lock_guard lock(listsMutex_);
    const std::string key = listName;
    auto found = lists_.find(key);
    if (found == lists_.end())
        found = lists_.emplace(key, Entries(ChildElement(root(), key.c_str()))).first;
    return found->second;
}

} // namespace wavelux
