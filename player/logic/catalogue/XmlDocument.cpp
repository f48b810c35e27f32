/*
 * Builds XmlDocument's compact tree from libxml2's SAX events and answers lookups on it. Parser
 * holds a State: the push parser context, the Builder and the document being filled. feed holds
 * back the first four bytes, then starts the context and passes each chunk on; finish ends the
 * parse and moves the document out. The Builder keeps a stack of open elements, links each new
 * node as the last child of the top one, and holds blanks aside until it knows whether text
 * follows. Readers walk the firstChild and next indices; listEntries caches child lists under a
 * mutex, the only state a reader changes.
 */
#include "logic/catalogue/XmlDocument.h"

#include <algorithm>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <stdexcept>
#include <type_traits>

namespace wavelux {

namespace {

// Only the four XML white-space characters count; a no-break space or other Unicode space is text.
bool IsBlank(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            return false;
    return true;
}

} // namespace

// Builds the compact tree from the parser's events.
struct XmlDocument::Builder {
    XmlDocument& doc;
    // lastChild lets a new child be linked without walking its elder siblings.
    struct Open {
        quint32 node;
        quint32 lastChild = kNone;
    };
    std::vector<Open> stack;
    quint32 openText = kNone; // text node still growing
    // A stretch of blanks not yet in the tree: it joins the text only when
    // more text follows in the same run, and keeps kKeptBlanks at most.
    std::string blanks;
    // Set when the 32-bit text offsets or the 16-bit name ids would overflow; check() turns it
    // into an exception after the chunk.
    bool failed = false;
    // The context this builder was given to; Of compares it with the context an event comes from.
    xmlParserCtxtPtr context = nullptr;

    quint32 add(Node node) {
        // Before the document element opens, characters and other ignore events, so the first node
        // stored is always the document element; nothing is added after it closes.
        if (stack.empty() && !doc.nodes_.empty())
            return kNone; // outside the document element
        const auto index = quint32(doc.nodes_.size());
        doc.nodes_.push_back(node);
        if (!stack.empty()) {
            Open& parent = stack.back();
            if (parent.lastChild == kNone)
                doc.nodes_[parent.node].firstChild = index;
            else
                doc.nodes_[parent.lastChild].next = index;
            parent.lastChild = index;
        }
        return index;
    }

    void appendText(const char* text, size_t length) {
        if (length == 0)
            return;
        // textOffset and textLength are 32-bit, so the buffer stops at 0xffffffff bytes and the
        // parse fails instead of storing offsets that do not fit.
        if (doc.texts_.size() + length > 0xffffffffu) {
            failed = true;
            return;
        }
        // The pieces of one run grow a single text node, made on the first non-empty piece.
        if (openText == kNone) {
            Node n;
            n.kind = Node::Text;
            n.textOffset = quint32(doc.texts_.size());
            openText = add(n);
        }
        doc.texts_.append(text, length);
        doc.nodes_[openText].textLength += quint32(length);
    }

    // Ends the text run: a run of blanks only leaves nothing.
    void closeText() {
        // Blanks after the last text of a run are kept when the run had text: "<a>x  </a>" ends
        // with the node "x  ", while blanks between two elements are dropped.
        if (openText != kNone)
            appendText(blanks.data(), blanks.size());
        blanks.clear();
        openText = kNone;
    }

    void startElement(const xmlChar* localname) {
        closeText();
        const std::string name(reinterpret_cast<const char*>(localname));
        auto found = doc.names_.find(name);
        if (found == doc.names_.end()) {
            // Ids are 16-bit: once 65 535 distinct names are known, a new name fails the parse.
            if (doc.names_.size() >= 0xffff) {
                failed = true;
                return;
            }
            found = doc.names_.emplace(name, quint16(doc.names_.size())).first;
        }
        Node n;
        n.kind = Node::Element;
        n.name = found->second;
        const quint32 index = add(n);
        // kNone comes back only outside the document element; such an element is not pushed.
        if (index != kNone)
            stack.push_back({index});
    }

    void endElement() {
        closeText();
        if (!stack.empty())
            stack.pop_back();
    }

    void keepBlanks(const char* text, size_t length) {
        // blanks never grows past kKeptBlanks, so the subtraction cannot wrap; a stretch of 10 000
        // spaces keeps 4096.
        blanks.append(text, std::min(length, kKeptBlanks - blanks.size()));
    }

    // The parser hands text over in pieces: blanks at either end of a piece
    // belong to a stretch that may go on in the next one.
    void characters(const xmlChar* chars, int length) {
        // Text outside the document element is never stored.
        if (stack.empty() || length <= 0)
            return;
        const char* text = reinterpret_cast<const char*>(chars);
        const auto n = size_t(length);
        size_t first = 0;
        while (first < n && IsBlank(text + first, 1))
            ++first;
        // An all-blank piece only adds to the pending stretch; it becomes text only if the run
        // already has text or a non-blank follows.
        if (first == n)
            return keepBlanks(text, n);
        size_t last = n;
        // Stops above first, since text[first] is not blank.
        while (IsBlank(text + last - 1, 1))
            --last;
        // Pending blanks and this piece's leading ones go in before the text: a piece "x "
        // followed by " a" gives "x  a".
        keepBlanks(text, first);
        appendText(blanks.data(), blanks.size());
        blanks.clear();
        appendText(text + first, last - first);
        // Trailing blanks are held so that they merge with the next piece's leading blanks under
        // one kKeptBlanks cap.
        keepBlanks(text + last, n - last);
    }

    void other() {
        // A comment or processing instruction ends the text run and becomes an Other node, so text
        // on either side lands in two text nodes that text() joins.
        closeText();
        if (!stack.empty())
            add(Node{});
    }

    // The builder of the document's own events; nullptr for the events that
    // libxml2 sends while it checks an entity's replacement text, which run on
    // a context of their own and must not expand into the tree.
    static Builder* Of(void* ctx) {
        auto* context = static_cast<xmlParserCtxtPtr>(ctx);
        auto* builder = static_cast<Builder*>(context->_private);
        return builder && builder->context == context ? builder : nullptr;
    }
};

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
        // scoped_lock takes both mutexes without deadlock, whatever order two threads name them
        // in; each mutex stays with its own object.
        std::scoped_lock lock(listsMutex_, other.listsMutex_);
        // Moving a vector hands over its buffer, so the Node pointers cached in lists_ still point
        // into the nodes now held here.
        nodes_ = std::move(other.nodes_);
        texts_ = std::move(other.texts_);
        names_ = std::move(other.names_);
        lists_ = std::move(other.lists_);
        // A moved-from container is only left valid, not surely empty; clearing it leaves other an
        // empty document.
        other.nodes_.clear();
        other.texts_.clear();
        other.names_.clear();
        other.lists_.clear();
    }
    return *this;
}

struct XmlDocument::Parser::State {
    XmlDocument doc;
    // The builder writes straight into doc, which finish moves out.
    Builder builder{doc, {}, kNone, {}, false, nullptr};
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context{nullptr, xmlFreeParserCtxt};
    std::string head; // the first bytes, held until the encoding can be told from them

    ~State() {
        // The parser's own document holds only the declarations (entities, DTD).
        if (context && context->myDoc) {
            // Freeing the context does not free myDoc, so it is freed here; this body runs before
            // the context member is destroyed.
            xmlFreeDoc(context->myDoc);
            context->myDoc = nullptr;
        }
    }

    void start() {
        context.reset(
            xmlCreatePushParserCtxt(nullptr, nullptr, head.data(), int(head.size()), nullptr));
        head.clear();
        if (!context)
            throw std::runtime_error("not well-formed XML: no parser");
        xmlParserCtxtPtr ctxt = context.get();
        // The library does not use the network and prints no errors or warnings; the last error is
        // still recorded for check() to read.
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        builder.context = ctxt;
        // Of finds the builder through _private, but only for events on this very context.
        ctxt->_private = &builder;
        xmlSAXHandler* sax = ctxt->sax;
        // Captureless lambdas convert to the plain function pointers the handler table holds.
        sax->startElementNs = [](void* c, const xmlChar* localname, const xmlChar*, const xmlChar*,
                                 int, const xmlChar**, int, int, const xmlChar**) {
            if (Builder* b = Builder::Of(c))
                b->startElement(localname);
        };
        sax->endElementNs = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) {
            if (Builder* b = Builder::Of(c))
                b->endElement();
        };
        sax->characters = [](void* c, const xmlChar* text, int length) {
            if (Builder* b = Builder::Of(c))
                b->characters(text, length);
        };
        // CDATA sections and ignorable white space go through the same blank handling as ordinary
        // text.
        sax->cdataBlock = sax->characters;
        sax->ignorableWhitespace = sax->characters;
        sax->comment = [](void* c, const xmlChar*) {
            if (Builder* b = Builder::Of(c))
                b->other();
        };
        sax->processingInstruction = [](void* c, const xmlChar*, const xmlChar*) {
            if (Builder* b = Builder::Of(c))
                b->other();
        };
        // Entity references are not expanded.
        sax->reference = [](void*, const xmlChar*) {
        };
        // With these cleared, elements reach the builder only through the two handlers above.
        sax->startElement = nullptr;
        sax->endElement = nullptr;
    }
};

XmlDocument::Parser::Parser(qint64 expectedBytes)
    : state_(std::make_unique<State>()) {
    // Reserved room that stays unused is never touched and so costs no
    // memory; growing by copies would cost time.
    constexpr qint64 kMostTextRoom = 64LL * 1024 * 1024;
    constexpr qint64 kMostNodeRoom = 8LL * 1024 * 1024;
    // Text room is the expected size, at most 64 MiB; node room is one node per 12 expected bytes,
    // at most 8 Mi, so 1 200 000 bytes reserve 100 000 nodes. Zero or less reserves nothing.
    state_->doc.texts_.reserve(size_t(std::clamp<qint64>(expectedBytes, 0, kMostTextRoom)));
    state_->doc.nodes_.reserve(size_t(std::clamp<qint64>(expectedBytes / 12, 0, kMostNodeRoom)));
}

XmlDocument::Parser::~Parser() = default;

void XmlDocument::Parser::check(int result) {
    xmlParserCtxtPtr ctxt = state_->context.get();
    // A nonzero result, a context that is no longer well-formed, or a builder overflow each throw.
    if (result == 0 && ctxt->wellFormed && !state_->builder.failed)
        return;
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    // Without a recorded error, the message names the missing document element, the case that
    // finish() forces with -1.
    throw std::runtime_error(std::string("not well-formed XML: ") +
                             (e && e->message ? e->message : "no document element"));
}

void XmlDocument::Parser::feed(const char* data, qsizetype size) {
    // The declared encoding is told from the first four bytes.
    constexpr size_t kHead = 4;
    if (!state_->context) {
        // Takes only what the head still lacks: pieces of 2 and then 10 bytes start the parser
        // once bytes 3 and 4 arrive, and pass it the remaining 8.
        const size_t taken = std::min(size_t(size), kHead - state_->head.size());
        state_->head.append(data, taken);
        data += taken;
        size -= qsizetype(taken);
        if (state_->head.size() < kHead)
            return;
        state_->start();
    }
    if (size > 0)
        check(xmlParseChunk(state_->context.get(), data, int(size), 0));
}

XmlDocument XmlDocument::Parser::finish() {
    // A document shorter than four bytes never started the parser; it starts here on what was
    // held.
    if (!state_->context)
        state_->start();
    // The terminating call reports what no chunk could, such as elements still open at the end.
    check(xmlParseChunk(state_->context.get(), nullptr, 0, 1));
    // A parse that stored no element fails here even when the library reported nothing.
    if (state_->doc.nodes_.empty())
        check(-1);
    // Leaves the parser's own document empty.
    return std::move(state_->doc);
}

XmlDocument XmlDocument::Parse(const QByteArray& bytes) {
    Parser parser(bytes.size());
    // In pieces, as a stream comes: the parser never holds a copy of it all.
    constexpr qsizetype kPiece = 64 * 1024;
    // 150 000 bytes go in as 65 536, 65 536 and 18 928.
    for (qsizetype at = 0; at < bytes.size(); at += kPiece)
        parser.feed(bytes.constData() + at, std::min(kPiece, bytes.size() - at));
    return parser.finish();
}

const XmlDocument::Node* XmlDocument::root() const {
    // add stores the document element first, so it sits at index 0.
    return nodes_.empty() ? nullptr : &nodes_[0];
}

int XmlDocument::nameId(const char* name) const {
    const auto found = names_.find(name);
    return found == names_.end() ? -1 : found->second;
}

const XmlDocument::Node* XmlDocument::childElement(const Node* parent, const char* name) const {
    // A null parent or an unknown name stops here, before any child is walked.
    const int id = parent ? nameId(name) : -1;
    if (id < 0)
        return nullptr;
    for (quint32 i = parent->firstChild; i != kNone; i = nodes_[i].next)
        if (nodes_[i].kind == Node::Element && nodes_[i].name == id)
            return &nodes_[i];
    return nullptr;
}

void XmlDocument::appendText(const Node& node, std::string& out) const {
    // Recursion goes as deep as the element nesting below node; Other nodes have no children and
    // add nothing.
    for (quint32 i = node.firstChild; i != kNone; i = nodes_[i].next) {
        const Node& n = nodes_[i];
        if (n.kind == Node::Text)
            out.append(texts_, n.textOffset, n.textLength);
        else if (n.kind == Node::Element)
            appendText(n, out);
    }
}

template <class Out> Out XmlDocument::textAs(const Node* node) const {
    const auto make = [](const char* data, size_t size) {
        if constexpr (std::is_same_v<Out, QString>)
            return QString::fromUtf8(data, qsizetype(size));
        else
            return QByteArray(data, qsizetype(size));
    };
    // A missing node or one with no children reads as empty.
    if (!node || node->firstChild == kNone)
        return {};
    const Node& first = nodes_[node->firstChild];
    // The common case, one text child, needs no intermediate copy.
    if (first.kind == Node::Text && first.next == kNone)
        return make(texts_.data() + first.textOffset, first.textLength);
    std::string out;
    appendText(*node, out);
    return make(out.data(), out.size());
}

QString XmlDocument::text(const Node* node) const {
    return textAs<QString>(node);
}

QByteArray XmlDocument::utf8(const Node* node) const {
    return textAs<QByteArray>(node);
}

std::vector<const XmlDocument::Node*> XmlDocument::children(const Node* parent) const {
    std::vector<const Node*> out;
    if (parent)
        for (quint32 i = parent->firstChild; i != kNone; i = nodes_[i].next)
            out.push_back(&nodes_[i]);
    return out;
}

const std::vector<const XmlDocument::Node*>& XmlDocument::listEntries(const char* listName) const {
    // The lock guards lists_ only; the tree itself does not change after loading.
    std::lock_guard lock(listsMutex_);
    auto found = lists_.find(listName);
    // A missing list is cached too, as the empty vector that children(nullptr) gives.
    if (found == lists_.end())
        found = lists_.emplace(listName, children(childElement(root(), listName))).first;
    // unordered_map keeps references to its elements across later insertions, so the returned
    // vector is not invalidated when other lists are added.
    return found->second;
}

} // namespace wavelux
