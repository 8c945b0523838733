// The write-only DOM document behind QmCreateXML.

#include "platform/qm/XmlDom.h"

#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Counted.h"
#include "platform/com/OutParams.h"
#include "platform/qm/XmlText.h"
#include "platform/win/Crt.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using rovadel::com::BstrOwner;
using rovadel::com::RunAtBoundary;

std::u16string TextOf(BSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

std::u16string_view ViewOf(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

class NodeBase;
class NodeArena;

// The memory of one document's nodes: the nodes, their child and attribute lists and their texts
// come from blocks that are freed together, when the document and the last of its nodes are gone
// (each node counts on its arena, so a node may still outlive its document). A node's memory is
// not taken back before: this DOM builds documents to write them, not to edit them for long.
// The blocks of the arenas of documents gone, kept for the next documents (up to kLimit bytes in
// all): a document's memory is then not asked of the system again, and touched page by page,
// for every document built. The limit holds what a large document needs (20 routes of 200
// directions take about 31 MB) without keeping more in a process that once wrote one.
class BlockCache final : public std::pmr::memory_resource
{
  public:
    static BlockCache& Instance()
    {
        // Never destroyed: arenas may give their blocks back from static destructors.
        static BlockCache* cache = new BlockCache();
        return *cache;
    }

  private:
    static constexpr std::size_t kLimit = 32u << 20;
    static constexpr std::size_t kMaxBlocks = 64;

    struct Block
    {
        void* memory;
        std::size_t bytes;
        std::size_t alignment;
    };

    BlockCache() { m_blocks.reserve(kMaxBlocks); }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        {
            const std::lock_guard lock(m_mutex);
            // An arena asks for the same sizes in the same order: the newest block of a size
            // first.
            for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
                if (it->bytes == bytes && it->alignment == alignment)
                {
                    void* memory = it->memory;
                    m_kept -= bytes;
                    m_blocks.erase(std::next(it).base());
                    return memory;
                }
        }
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }

    void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_blocks.size() < kMaxBlocks && bytes <= kLimit - m_kept)
            {
                m_blocks.push_back({memory, bytes, alignment});
                m_kept += bytes;
                return;
            }
        }
        std::pmr::new_delete_resource()->deallocate(memory, bytes, alignment);
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        return this == &other;
    }

    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    std::size_t m_kept = 0;
};

// Whether two texts are equal, compared as bytes (char16_t's own comparison goes unit by unit),
// by their place first (kept texts are shared).
bool SameText(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() &&
           (a.data() == b.data() || a.empty() ||
            std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// The texts a document hands to the nodes it creates: a text given again soon after is shared
// rather than copied (a document repeats its names and its layout texts many times).
class SharedTexts
{
  public:
    // The kept text equal to text, or null when none is.
    const std::u16string_view* Find(std::u16string_view text) const
    {
        const std::size_t first = SlotOf(text);
        for (std::size_t probe = 0; probe < kProbes; ++probe)
        {
            const Slot& slot = m_slots[(first + probe) % kSlots];
            if (!slot.kept)
                return nullptr;
            if (SameText(slot.text, text))
                return &slot.text;
        }
        return nullptr;
    }

    // The kept text equal to text, copied into arena when none is. Throws std::bad_alloc.
    std::u16string_view Get(std::u16string_view text, NodeArena& arena);

  private:
    struct Slot
    {
        std::u16string_view text;
        bool kept = false;
    };

    static std::size_t SlotOf(std::u16string_view text)
    {
        std::size_t hash = text.size();
        if (!text.empty())
            hash = hash * 31 + text.front() + 7 * text[text.size() / 2] + 13 * text.back();
        return hash % kSlots;
    }

    // A text's slot and the next few: texts that meet in a slot keep their places.
    static constexpr std::size_t kSlots = 256;
    static constexpr std::size_t kProbes = 4;
    std::array<Slot, kSlots> m_slots;
};

class NodeArena
{
  public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    void AddRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Room for bytes at alignment (a power of two, at most that of std::max_align_t), kept as long
    // as the arena: taken from the run of room at hand, which the arena's blocks give in pieces of
    // kRun bytes. Throws std::bad_alloc.
    void* Allocate(std::size_t bytes, std::size_t alignment)
    {
        const std::size_t skip =
            (alignment - reinterpret_cast<std::uintptr_t>(m_next) % alignment) % alignment;
        if (bytes + skip > static_cast<std::size_t>(m_end - m_next))
            return Refill(bytes);
        char* room = m_next + skip;
        m_next = room + bytes;
        return room;
    }

    // A copy of text kept as long as the arena. Throws std::bad_alloc.
    std::u16string_view Copy(std::u16string_view text)
    {
        if (text.empty())
            return {};
        auto* copy =
            static_cast<char16_t*>(Allocate(text.size() * sizeof(char16_t), alignof(char16_t)));
        std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
        return {copy, text.size()};
    }

    // The names of the elements and attributes made in the arena's document, checked when first
    // given.
    SharedTexts& Names() noexcept { return m_names; }
    // The texts of its text nodes and of the texts appended without one.
    SharedTexts& Texts() noexcept { return m_texts; }

  private:
    ~NodeArena() = default;

    // Room for bytes from a new run (or, for a large request, a block of its own).
    void* Refill(std::size_t bytes)
    {
        if (bytes > kRun / 4)
            return m_memory.allocate(bytes, alignof(std::max_align_t));
        m_next = static_cast<char*>(m_memory.allocate(kRun, alignof(std::max_align_t)));
        m_end = m_next + kRun;
        char* room = m_next;
        m_next += bytes;
        return room;
    }

    static constexpr std::size_t kRun = 64 * 1024;

    std::atomic<std::size_t> m_refs{1};
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::pmr::monotonic_buffer_resource m_memory{16384, &BlockCache::Instance()};
    SharedTexts m_names;
    SharedTexts m_texts;
};

std::u16string_view SharedTexts::Get(std::u16string_view text, NodeArena& arena)
{
    const std::size_t first = SlotOf(text);
    for (std::size_t probe = 0; probe < kProbes; ++probe)
    {
        Slot& slot = m_slots[(first + probe) % kSlots];
        if (!slot.kept)
        {
            slot.text = arena.Copy(text);
            slot.kept = true;
            return slot.text;
        }
        if (SameText(slot.text, text))
            return slot.text;
    }
    // Every place taken by other texts: the first gives way.
    Slot& slot = m_slots[first];
    slot.text = arena.Copy(text);
    return slot.text;
}

// A node held by its parent: its counted face and its tree part, so that walking the tree never
// asks a face for its tree part again.
template <class I> struct Held
{
    ComPtr<I> face;
    NodeBase* node;
};

// A child of an element or the document: its node, or a text appended without one (appendText),
// for which a text node is made when the child is asked for.
struct ChildSlot
{
    Held<IXMLDOMNode> held; // null for a text without a node
    std::u16string_view text;
    ChildSlot* next = nullptr;
};

// An attribute of an element: its name and value kept in the arena, or, once an attribute node
// was set there (or handed out for it), that node, whose value is then the attribute's. Most
// attributes never have a node: they are set by name and only written.
struct AttributeSlot
{
    std::u16string_view name;
    std::u16string_view value; // without a node
    Held<IXMLDOMAttribute> held;
    AttributeSlot* next = nullptr;

    std::u16string_view Value() const;
};

// The children or attributes of a node, in order: slots made in the node's arena, each linked to
// the next. Appending takes the room of the slot alone (a growing array would leave its earlier
// copies in the arena); a slot taken out keeps its room until the arena goes.
template <class Slot> class SlotList
{
  public:
    SlotList() = default;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;
    ~SlotList()
    {
        for (Slot* slot = m_head; slot != nullptr;)
            std::destroy_at(std::exchange(slot, slot->next));
    }

    // A slot holding value, made in arena and not yet in a list. Throws std::bad_alloc.
    static Slot* Make(NodeArena& arena, Slot&& value);

    void PushBack(Slot* slot) noexcept
    {
        (m_tail != nullptr ? m_tail->next : m_head) = slot;
        m_tail = slot;
    }
    // Takes slot out of the list and destroys it.
    void Remove(Slot* slot) noexcept
    {
        Slot* before = nullptr;
        for (Slot* at = m_head; at != nullptr; before = at, at = at->next)
            if (at == slot)
            {
                (before != nullptr ? before->next : m_head) = slot->next;
                if (m_tail == slot)
                    m_tail = before;
                std::destroy_at(slot);
                return;
            }
    }

    bool empty() const noexcept { return m_head == nullptr; }
    Slot& front() const noexcept { return *m_head; }
    Slot& back() const noexcept { return *m_tail; }

    class iterator
    {
      public:
        explicit iterator(Slot* slot) : m_slot(slot) {}
        Slot& operator*() const noexcept { return *m_slot; }
        Slot* operator->() const noexcept { return m_slot; }
        iterator& operator++() noexcept
        {
            m_slot = m_slot->next;
            return *this;
        }
        bool operator!=(const iterator& other) const noexcept { return m_slot != other.m_slot; }

      private:
        Slot* m_slot;
    };
    iterator begin() const noexcept { return iterator(m_head); }
    iterator end() const noexcept { return iterator(nullptr); }

  private:
    Slot* m_head = nullptr;
    Slot* m_tail = nullptr;
};

// The tree part every node shares, reached from a face that comes from outside by asking it for
// kIidNodeTree. Nodes live in their document's arena: they are made with new (arena) and their
// memory goes back with the arena.
class NodeBase
{
  public:
    NodeBase(DOMNodeType type, NodeArena& arena, std::u16string_view name)
        : m_type(type), m_arena(arena), m_name(name)
    {
    }
    virtual ~NodeBase()
    {
        for (const ChildSlot& child : m_children)
            if (child.held.node != nullptr)
                child.held.node->m_parent = nullptr;
        for (const AttributeSlot& attribute : m_attributes)
            if (attribute.held.node != nullptr)
                attribute.held.node->m_parent = nullptr;
    }
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    // The node's memory, taken from arena before it, which it holds for as long as it lives.
    static void* operator new(std::size_t size, NodeArena& arena)
    {
        void* block = arena.Allocate(kHeader + size, alignof(std::max_align_t));
        *static_cast<NodeArena**>(block) = &arena;
        arena.AddRef();
        return static_cast<char*>(block) + kHeader;
    }
    // After the node is destroyed (or its constructor threw): its hold on the arena goes.
    static void operator delete(void* node) noexcept
    {
        (*reinterpret_cast<NodeArena**>(static_cast<char*>(node) - kHeader))->Release();
    }
    static void operator delete(void* node, NodeArena&) noexcept { operator delete(node); }

    virtual IXMLDOMNode* Face() noexcept = 0;

    std::u16string_view Name() const { return m_name; }
    // The text of a text node, the value of an attribute, the data of a processing instruction.
    std::u16string_view Value() const { return m_value; }

    DOMNodeType m_type;
    NodeArena& m_arena;
    std::u16string_view m_name;
    // Of an element: shared by the elements a document creates in one namespace in a row.
    std::u16string_view m_namespace;
    std::u16string_view m_value;
    NodeBase* m_parent = nullptr; // for an attribute: its element
    SlotList<ChildSlot> m_children;
    SlotList<AttributeSlot> m_attributes;

  private:
    static constexpr std::size_t kHeader = alignof(std::max_align_t);
    static_assert(kHeader >= sizeof(NodeArena*));
};

template <class Slot> Slot* SlotList<Slot>::Make(NodeArena& arena, Slot&& value)
{
    void* room = arena.Allocate(sizeof(Slot), alignof(Slot));
    return new (room) Slot(std::move(value));
}

std::u16string_view AttributeSlot::Value() const
{
    return held.node != nullptr ? held.node->Value() : value;
}

// The id under which a node of this DOM answers its tree part (no interface: never handed out).
constexpr IID kIidNodeTree = rovadel::com::ParseGuid("5C0B7E1A-3F64-4D2B-9A81-6E2F0C4D7B93");

// The tree part of a node of this DOM, or null for anything else. The caller holds the node.
NodeBase* BaseOf(IUnknown* node)
{
    void* tree = nullptr;
    if (node == nullptr || FAILED(node->QueryInterface(kIidNodeTree, &tree)) || tree == nullptr)
        return nullptr;
    NodeBase* base = static_cast<NodeBase*>(tree);
    base->Face()->Release();
    return base;
}

// One level of namespace declarations while writing, with the last answer it gave: the elements
// inside it mostly ask for one prefix and namespace.
struct Scope
{
    Scope(const NodeBase* node, const Scope* enclosing) : element(node), outer(enclosing) {}

    const NodeBase* element;
    const Scope* outer;
    mutable bool answered = false;
    mutable std::u16string_view askedPrefix;
    mutable std::u16string_view askedUri;
    mutable bool declared = false;
};

// Whether an attribute name is the declaration of prefix ("xmlns" for none, "xmlns:prefix").
bool IsDeclarationOf(std::u16string_view name, std::u16string_view prefix)
{
    constexpr std::u16string_view xmlns = u"xmlns";
    // Most names fail on their first letter.
    if (name.empty() || name.front() != u'x' || name.substr(0, xmlns.size()) != xmlns)
        return false;
    name.remove_prefix(xmlns.size());
    if (prefix.empty())
        return name.empty();
    return !name.empty() && name.front() == u':' && name.substr(1) == prefix;
}

// Whether the element declares prefix: false when it does not; else *sameUri tells whether with
// uri.
bool Declares(const NodeBase& element,
              std::u16string_view prefix,
              std::u16string_view uri,
              bool* sameUri)
{
    for (const AttributeSlot& attribute : element.m_attributes)
        if (IsDeclarationOf(attribute.name, prefix))
        {
            *sameUri = SameText(attribute.Value(), uri);
            return true;
        }
    return false;
}

// Whether the nearest declaration of prefix in scope and its outer scopes binds it to uri.
bool BoundInScope(const Scope* scope, std::u16string_view prefix, std::u16string_view uri)
{
    if (scope == nullptr)
        return false;
    if (scope->answered && SameText(scope->askedPrefix, prefix) && SameText(scope->askedUri, uri))
        return scope->declared;
    bool sameUri = false;
    const bool declared = Declares(*scope->element, prefix, uri, &sameUri)
                              ? sameUri
                              : BoundInScope(scope->outer, prefix, uri);
    scope->answered = true;
    scope->askedPrefix = prefix;
    scope->askedUri = uri;
    scope->declared = declared;
    return declared;
}

// Whether the nearest declaration of prefix in scope (the element first, then its ancestors)
// binds it to uri.
bool DeclaredInScope(const NodeBase& element,
                     const Scope* scope,
                     std::u16string_view prefix,
                     std::u16string_view uri)
{
    bool sameUri = false;
    if (Declares(element, prefix, uri, &sameUri))
        return sameUri;
    return BoundInScope(scope, prefix, uri);
}

void AppendAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value)
{
    out += u' ';
    out += name;
    out += u"=\"";
    qm::AppendXmlEscaped(out, value, true);
    out += u'"';
}

void AppendXml(const NodeBase& node, std::u16string& out, const Scope* scope);

void AppendChildXml(const ChildSlot& child, std::u16string& out, const Scope* scope)
{
    if (child.held.node != nullptr)
        AppendXml(*child.held.node, out, scope);
    else
        qm::AppendXmlEscaped(out, child.text, false);
}

void AppendXml(const NodeBase& node, std::u16string& out, const Scope* scope)
{
    switch (node.m_type)
    {
    case NODE_TEXT:
        qm::AppendXmlEscaped(out, node.Value(), false);
        return;
    case NODE_ATTRIBUTE:
        out += node.Name();
        out += u"=\"";
        qm::AppendXmlEscaped(out, node.Value(), true);
        out += u'"';
        return;
    case NODE_PROCESSING_INSTRUCTION:
        out += u"<?";
        out += node.Name();
        if (!node.Value().empty())
        {
            out += u' ';
            out += node.Value();
        }
        out += u"?>";
        return;
    case NODE_DOCUMENT:
        for (const ChildSlot& child : node.m_children)
        {
            AppendChildXml(child, out, nullptr);
            out += u'\n';
        }
        return;
    case NODE_ELEMENT:
        break;
    }
    out += u'<';
    out += node.Name();
    if (!node.m_namespace.empty())
    {
        const std::size_t colon = node.Name().find(u':');
        const std::u16string_view prefix =
            colon == std::u16string_view::npos ? std::u16string_view() : node.Name().substr(0, colon);
        if (!DeclaredInScope(node, scope, prefix, node.m_namespace))
            AppendAttribute(out, prefix.empty() ? u"xmlns" : u"xmlns:" + std::u16string(prefix),
                            node.m_namespace);
    }
    for (const AttributeSlot& attribute : node.m_attributes)
        AppendAttribute(out, attribute.name, attribute.Value());
    if (node.m_children.empty())
    {
        out += u"/>";
        return;
    }
    out += u'>';
    const Scope inner{&node, scope};
    for (const ChildSlot& child : node.m_children)
        AppendChildXml(child, out, &inner);
    out += u"</";
    out += node.Name();
    out += u'>';
}

// The length of the node's text without its escapes and namespace declarations: what it takes
// at least.
std::size_t XmlLengthAtLeast(const NodeBase& node)
{
    switch (node.m_type)
    {
    case NODE_TEXT:
        return node.Value().size();
    case NODE_ATTRIBUTE:
        return node.Name().size() + 3 + node.Value().size();
    case NODE_PROCESSING_INSTRUCTION:
        return 4 + node.Name().size() + (node.Value().empty() ? 0 : 1 + node.Value().size());
    case NODE_DOCUMENT:
    case NODE_ELEMENT:
        break;
    }
    std::size_t length = 0;
    for (const ChildSlot& child : node.m_children)
        length +=
            (child.held.node != nullptr ? XmlLengthAtLeast(*child.held.node) : child.text.size()) +
            (node.m_type == NODE_DOCUMENT ? 1 : 0);
    if (node.m_type == NODE_DOCUMENT)
        return length;
    for (const AttributeSlot& attribute : node.m_attributes)
        length += 4 + attribute.name.size() + attribute.Value().size();
    return length + 1 + node.Name().size() + (node.m_children.empty() ? 2 : 4 + node.Name().size());
}

// The node's text, made in one string sized for it first: a large document's text then takes
// its memory once, not in a row of ever larger copies.
std::u16string XmlOf(const NodeBase& node)
{
    std::u16string text;
    const std::size_t least = XmlLengthAtLeast(node);
    text.reserve(least + least / 32);
    AppendXml(node, text, nullptr);
    return text;
}

void AppendText(const NodeBase& node, std::u16string& out)
{
    if (node.m_type == NODE_TEXT || node.m_type == NODE_ATTRIBUTE ||
        node.m_type == NODE_PROCESSING_INSTRUCTION)
    {
        out += node.Value();
        return;
    }
    for (const ChildSlot& child : node.m_children)
        if (child.held.node != nullptr)
            AppendText(*child.held.node, out);
        else
            out += child.text;
}

HRESULT HandNode(const ComPtr<IXMLDOMNode>& node, IXMLDOMNode** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (!node)
        return S_FALSE;
    node.CopyTo(out);
    return S_OK;
}

// The counted object with the node faces: IUnknown, IXMLDOMNode, I and IXMLDOMAppendText.
template <class I> class Node : public rovadel::com::Counted<I, IXMLDOMAppendText>, public NodeBase
{
  public:
    Node(DOMNodeType type, NodeArena& arena, std::u16string_view name)
        : NodeBase(type, arena, name)
    {
    }

    IXMLDOMNode* Face() noexcept override { return static_cast<I*>(this); }

  protected:
    void* FindInterface(REFIID iid) noexcept override
    {
        // The tree part first: this DOM asks for it on every append; then the face for texts.
        if (iid == kIidNodeTree)
            return static_cast<NodeBase*>(this);
        if (iid == IidOf<IXMLDOMAppendText>())
            return static_cast<IXMLDOMAppendText*>(this);
        if (void* p = rovadel::com::Counted<I, IXMLDOMAppendText>::FindInterface(iid))
            return p;
        return this->template Offer<IXMLDOMNode, I>(iid);
    }

  public:
    HRESULT get_nodeType(std::int32_t* type) override
    {
        return rovadel::com::PutOut<std::int32_t>(type, m_type);
    }
    HRESULT get_nodeName(BSTR* name) override
    {
        const char16_t* fixed = m_type == NODE_TEXT       ? u"#text"
                                : m_type == NODE_DOCUMENT ? u"#document"
                                                          : nullptr;
        return rovadel::com::PutText(name,
                                     fixed != nullptr ? std::u16string_view(fixed) : Name());
    }
    HRESULT get_text(BSTR* text) override
    {
        if (text == nullptr)
            return E_POINTER;
        *text = nullptr;
        return RunAtBoundary(
            [&]
            {
                std::u16string all;
                AppendText(*this, all);
                *text = rovadel::com::NewBstr(all);
            });
    }
    HRESULT get_parentNode(IXMLDOMNode** parent) override
    {
        return HandNode(m_parent != nullptr && m_type != NODE_ATTRIBUTE
                            ? ComPtr<IXMLDOMNode>(m_parent->Face())
                            : ComPtr<IXMLDOMNode>(),
                        parent);
    }
    HRESULT hasChildNodes(VARIANT_BOOL* has) override
    {
        return rovadel::com::PutOut<VARIANT_BOOL>(has, m_children.empty() ? VARIANT_FALSE
                                                                          : VARIANT_TRUE);
    }
    HRESULT get_firstChild(IXMLDOMNode** child) override
    {
        return HandChild(m_children.empty() ? nullptr : &m_children.front(), child);
    }
    HRESULT get_lastChild(IXMLDOMNode** child) override
    {
        return HandChild(m_children.empty() ? nullptr : &m_children.back(), child);
    }

    HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** appended) override
    {
        if (appended != nullptr)
            *appended = nullptr;
        NodeBase* c = BaseOf(child);
        if (c == nullptr || c->m_type == NODE_ATTRIBUTE || c->m_type == NODE_DOCUMENT)
            return E_INVALIDARG;
        for (const NodeBase* up = this; up != nullptr; up = up->m_parent)
            if (up == c)
                return E_INVALIDARG;
        if (m_type != NODE_ELEMENT && m_type != NODE_DOCUMENT)
            return E_FAIL;
        return RunAtBoundary(
            [&]
            {
                const ComPtr<IXMLDOMNode> keep(child);
                // The slot first, so that nothing fails once the child is taken from its parent.
                ChildSlot* slot = SlotList<ChildSlot>::Make(m_arena, {{keep, c}, {}});
                if (c->m_parent != nullptr)
                    Detach(*c->m_parent, *c);
                m_children.PushBack(slot);
                c->m_parent = this;
                if (appended != nullptr)
                    keep.CopyTo(appended);
            });
    }

    HRESULT appendText(BSTR text) override
    {
        if (m_type != NODE_ELEMENT && m_type != NODE_DOCUMENT)
            return E_FAIL;
        return RunAtBoundary(
            [&]
            {
                const std::u16string_view kept = m_arena.Texts().Get(ViewOf(text), m_arena);
                m_children.PushBack(SlotList<ChildSlot>::Make(m_arena, {{}, kept}));
            });
    }

    HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) override
    {
        if (removed != nullptr)
            *removed = nullptr;
        NodeBase* c = BaseOf(child);
        if (c == nullptr || c->m_parent != this || c->m_type == NODE_ATTRIBUTE)
            return E_INVALIDARG;
        const ComPtr<IXMLDOMNode> keep(child);
        Detach(*this, *c);
        if (removed != nullptr)
            keep.CopyTo(removed);
        return S_OK;
    }

    HRESULT get_xml(BSTR* xml) override
    {
        if (xml == nullptr)
            return E_POINTER;
        *xml = nullptr;
        return RunAtBoundary(
            [&]
            {
                std::u16string text = XmlOf(*this);
                *xml = rovadel::com::NewBstr(text);
            });
    }

  protected:
    ~Node() override = default;

  private:
    // The child's node in *out, made first for a text appended without one.
    HRESULT HandChild(ChildSlot* slot, IXMLDOMNode** out);

    static void Detach(NodeBase& parent, NodeBase& child)
    {
        for (ChildSlot& slot : parent.m_children)
            if (slot.held.node == &child)
            {
                child.m_parent = nullptr;
                parent.m_children.Remove(&slot);
                return;
            }
    }
};

class TextNode final : public Node<IXMLDOMText>
{
  public:
    TextNode(NodeArena& arena, std::u16string_view text) : Node(NODE_TEXT, arena, u"#text")
    {
        m_value = text;
    }
};

template <class I> HRESULT Node<I>::HandChild(ChildSlot* slot, IXMLDOMNode** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (slot == nullptr)
        return S_FALSE;
    if (slot->held.node == nullptr)
    {
        const HRESULT hr = RunAtBoundary(
            [&]
            {
                auto* text = new (m_arena) TextNode(m_arena, slot->text);
                slot->held = {ComPtr<IXMLDOMNode>(text), text};
                text->m_parent = this;
            });
        if (FAILED(hr))
            return hr;
    }
    slot->held.face.CopyTo(out);
    return S_OK;
}

class ProcessingInstructionNode final : public Node<IXMLDOMProcessingInstruction>
{
  public:
    ProcessingInstructionNode(NodeArena& arena, std::u16string_view target, std::u16string_view data)
        : Node(NODE_PROCESSING_INSTRUCTION, arena, arena.Copy(target))
    {
        m_value = arena.Copy(data);
    }
};

// The text of value (a BSTR as it is, anything else converted to one), kept in arena.
HRESULT ValueText(const VARIANT& value, NodeArena& arena, std::u16string_view& text)
{
    if (value.vt == VT_BSTR)
    {
        text = arena.Copy(ViewOf(value.bstrVal));
        return S_OK;
    }
    rovadel::com::VariantOwner converted;
    const HRESULT hr = VariantChangeType(converted.Get(), &value, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    text = arena.Copy(ViewOf(converted->bstrVal));
    return S_OK;
}

class AttributeNode final : public Node<IXMLDOMAttribute>
{
  public:
    AttributeNode(NodeArena& arena, std::u16string_view name) : Node(NODE_ATTRIBUTE, arena, name)
    {
    }

    HRESULT get_value(VARIANT* value) override
    {
        if (value == nullptr)
            return E_POINTER;
        VariantInit(value);
        return RunAtBoundary(
            [&]
            {
                value->bstrVal = rovadel::com::NewBstr(m_value);
                value->vt = VT_BSTR;
            });
    }
    HRESULT put_value(VARIANT value) override
    {
        return RunAtBoundary([&] { return ValueText(value, m_arena, m_value); });
    }
};

class ElementNode final : public Node<IXMLDOMElement>
{
  public:
    ElementNode(NodeArena& arena, std::u16string_view name, std::u16string_view ns)
        : Node(NODE_ELEMENT, arena, name)
    {
        m_namespace = ns;
    }

    HRESULT getAttribute(BSTR name, VARIANT* value) override
    {
        if (value == nullptr)
            return E_POINTER;
        VariantInit(value);
        const AttributeSlot* attribute = Find(ViewOf(name));
        if (attribute == nullptr)
        {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        return RunAtBoundary(
            [&]
            {
                value->bstrVal = rovadel::com::NewBstr(attribute->Value());
                value->vt = VT_BSTR;
            });
    }

    HRESULT setAttribute(BSTR name, VARIANT value) override
    {
        const std::u16string_view wanted = ViewOf(name);
        const std::u16string_view* known = m_arena.Names().Find(wanted);
        if (known == nullptr && !qm::IsXmlName(wanted))
            return E_FAIL;
        return RunAtBoundary(
            [&]
            {
                std::u16string_view text;
                const HRESULT hr = ValueText(value, m_arena, text);
                if (FAILED(hr))
                    return hr;
                // The kept name, whose text an attribute set by name before shares.
                const std::u16string_view kept =
                    known != nullptr ? *known : m_arena.Names().Get(wanted, m_arena);
                AttributeSlot* attribute = Find(kept);
                if (attribute == nullptr)
                {
                    m_attributes.PushBack(SlotList<AttributeSlot>::Make(m_arena, {kept, text, {}}));
                    return S_OK;
                }
                // A node set for the attribute before leaves the element, as when replaced.
                if (attribute->held.node != nullptr)
                {
                    attribute->held.node->m_parent = nullptr;
                    attribute->held = {};
                }
                attribute->value = text;
                return S_OK;
            });
    }

    HRESULT setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) override
    {
        if (replaced != nullptr)
            *replaced = nullptr;
        NodeBase* a = BaseOf(attribute);
        if (a == nullptr || a->m_type != NODE_ATTRIBUTE)
            return E_INVALIDARG;
        if (a->m_parent == this)
            return S_OK;
        if (a->m_parent != nullptr)
            return E_INVALIDARG;
        return RunAtBoundary(
            [&]
            {
                const Held<IXMLDOMAttribute> set{ComPtr<IXMLDOMAttribute>(attribute), a};
                AttributeSlot* slot = Find(a->Name());
                if (slot == nullptr)
                {
                    m_attributes.PushBack(
                        SlotList<AttributeSlot>::Make(m_arena, {a->Name(), {}, set}));
                    a->m_parent = this;
                    return;
                }
                // The attribute replaced, as a node: the one set before, or one made now for
                // the name and value kept.
                ComPtr<IXMLDOMAttribute> old = slot->held.face;
                if (!old && replaced != nullptr)
                {
                    auto* made = new (m_arena) AttributeNode(m_arena, slot->name);
                    old = ComPtr<IXMLDOMAttribute>(made);
                    made->m_value = slot->value;
                }
                if (slot->held.node != nullptr)
                    slot->held.node->m_parent = nullptr;
                slot->name = a->Name();
                slot->value = {};
                slot->held = set;
                a->m_parent = this;
                if (replaced != nullptr)
                    *replaced = old.Detach();
            });
    }

  private:
    AttributeSlot* Find(std::u16string_view name)
    {
        for (AttributeSlot& attribute : m_attributes)
            if (SameText(attribute.name, name))
                return &attribute;
        return nullptr;
    }
};

class DocumentNode final : public Node<IXMLDOMDocument>
{
  public:
    explicit DocumentNode(NodeArena& arena) : Node(NODE_DOCUMENT, arena, u"#document") {}

    HRESULT get_async(VARIANT_BOOL* value) override { return rovadel::com::PutOut(value, m_async); }
    HRESULT put_async(VARIANT_BOOL value) override { return Keep(m_async, value); }
    HRESULT get_resolveExternals(VARIANT_BOOL* value) override
    {
        return rovadel::com::PutOut(value, m_resolveExternals);
    }
    HRESULT put_resolveExternals(VARIANT_BOOL value) override
    {
        return Keep(m_resolveExternals, value);
    }
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* value) override
    {
        return rovadel::com::PutOut(value, m_preserveWhiteSpace);
    }
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL value) override
    {
        return Keep(m_preserveWhiteSpace, value);
    }
    HRESULT get_validateOnParse(VARIANT_BOOL* value) override
    {
        return rovadel::com::PutOut(value, m_validateOnParse);
    }
    HRESULT put_validateOnParse(VARIANT_BOOL value) override
    {
        return Keep(m_validateOnParse, value);
    }

    HRESULT createProcessingInstruction(BSTR target,
                                        BSTR data,
                                        IXMLDOMProcessingInstruction** node) override
    {
        return Create(
            node,
            [&]() -> IXMLDOMProcessingInstruction*
            {
                return new (m_arena)
                    ProcessingInstructionNode(m_arena, ViewOf(target), ViewOf(data));
            },
            ViewOf(target));
    }

    HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override
    {
        if (node == nullptr)
            return E_POINTER;
        *node = nullptr;
        std::int32_t kind = 0;
        if (type.vt == VT_I4)
            kind = type.lVal;
        else
        {
            rovadel::com::VariantOwner number;
            if (FAILED(VariantChangeType(number.Get(), &type, 0, VT_I4)))
                return E_INVALIDARG;
            kind = number->lVal;
        }
        const std::u16string_view* known = Known(name);
        switch (kind)
        {
        case NODE_ELEMENT:
            return Create(
                node,
                [&]() -> IXMLDOMNode*
                {
                    return new (m_arena)
                        ElementNode(m_arena, KeptName(known, name), Namespace(namespaceURI));
                },
                ViewOf(name), known != nullptr);
        case NODE_ATTRIBUTE:
            return Create(
                node,
                [&]() -> IXMLDOMNode*
                { return new (m_arena) AttributeNode(m_arena, KeptName(known, name)); },
                ViewOf(name), known != nullptr);
        case NODE_TEXT:
            return Create(
                node, [&]() -> IXMLDOMNode* { return new (m_arena) TextNode(m_arena, u""); },
                u"text");
        default:
            return E_INVALIDARG;
        }
    }

    HRESULT createElement(BSTR name, IXMLDOMElement** element) override
    {
        const std::u16string_view* known = Known(name);
        return Create(
            element,
            [&]() -> IXMLDOMElement*
            { return new (m_arena) ElementNode(m_arena, KeptName(known, name), u""); },
            ViewOf(name), known != nullptr);
    }

    HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) override
    {
        const std::u16string_view* known = Known(name);
        return Create(
            attribute,
            [&]() -> IXMLDOMAttribute*
            { return new (m_arena) AttributeNode(m_arena, KeptName(known, name)); },
            ViewOf(name), known != nullptr);
    }

    HRESULT createTextNode(BSTR text, IXMLDOMText** node) override
    {
        return Create(
            node,
            [&]() -> IXMLDOMText*
            { return new (m_arena) TextNode(m_arena, m_arena.Texts().Get(ViewOf(text), m_arena)); },
            u"text");
    }

    HRESULT get_documentElement(IXMLDOMElement** element) override
    {
        if (element == nullptr)
            return E_POINTER;
        *element = nullptr;
        for (const ChildSlot& child : m_children)
            if (child.held.node != nullptr && child.held.node->m_type == NODE_ELEMENT)
                return child.held.face->QueryInterface(IidOf<IXMLDOMElement>(),
                                                  reinterpret_cast<void**>(element));
        return S_FALSE;
    }

    HRESULT save(VARIANT destination) override
    {
        if (destination.vt != VT_BSTR || destination.bstrVal == nullptr ||
            destination.bstrVal[0] == u'\0')
            return E_INVALIDARG;
        return RunAtBoundary(
            [&]
            {
                std::u16string text = XmlOf(*this);
                const std::string bytes = rovadel::crt::Utf16ToUtf8(text);
                std::ofstream file(rovadel::crt::NativePath(TextOf(destination.bstrVal)),
                                   std::ios::binary | std::ios::trunc);
                if (!file)
                    return E_FAIL;
                file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                file.close();
                return file ? S_OK : E_FAIL;
            });
    }

  private:
    static HRESULT Keep(VARIANT_BOOL& field, VARIANT_BOOL value)
    {
        field = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    template <class Out, class Make>
    static HRESULT Create(Out** out, Make&& make, std::u16string_view name, bool known = false)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (!known && !qm::IsXmlName(name))
            return E_FAIL;
        return RunAtBoundary(
            [&]
            {
                Out* created = make();
                created->AddRef();
                *out = created;
            });
    }

    // The namespace text of the elements created last, shared with the next ones in it.
    std::u16string_view Namespace(BSTR uri)
    {
        if (!SameText(m_lastNamespace, ViewOf(uri)))
            m_lastNamespace = m_arena.Copy(ViewOf(uri));
        return m_lastNamespace;
    }

    // The kept name equal to name, or null; a kept name was checked when it was first given.
    const std::u16string_view* Known(BSTR name) { return m_arena.Names().Find(ViewOf(name)); }
    // The kept name: known, or name kept now.
    std::u16string_view KeptName(const std::u16string_view* known, BSTR name)
    {
        return known != nullptr ? *known : m_arena.Names().Get(ViewOf(name), m_arena);
    }

    std::u16string_view m_lastNamespace;

    VARIANT_BOOL m_async = VARIANT_TRUE;
    VARIANT_BOOL m_resolveExternals = VARIANT_FALSE;
    VARIANT_BOOL m_preserveWhiteSpace = VARIANT_FALSE;
    VARIANT_BOOL m_validateOnParse = VARIANT_TRUE;
};
} // namespace

HRESULT QmCreateXML(REFCLSID clsid, REFIID iid, void** document)
{
    if (document == nullptr)
        return E_POINTER;
    *document = nullptr;
    if (!(clsid == CLSID_DOMDocument60))
        return CLASS_E_CLASSNOTAVAILABLE;
    return RunAtBoundary(
        [&]
        {
            // The document holds its arena from here on, as each node it creates will.
            NodeArena* arena = new NodeArena();
            ComPtr<IXMLDOMDocument> created;
            try
            {
                created = ComPtr<IXMLDOMDocument>(new (*arena) DocumentNode(*arena));
            }
            catch (...)
            {
                arena->Release();
                throw;
            }
            arena->Release();
            return created->QueryInterface(iid, document);
        });
}
