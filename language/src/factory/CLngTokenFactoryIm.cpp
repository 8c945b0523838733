/*
 * Compiles language strings and expression texts into trees of tokens, which the string generators
 * then hold. A string id is looked up in the caches, its text is fetched and parsed into flat
 * nodes, and each node is built by kind, with nested references coming back through the same path.
 * Creators report failure by exception; the node builder turns that into false, and the argument
 * builder throws again, so one bad part fails the whole text. The caches, the stack of things
 * being built, the depth counters, the count of route-reading tokens and the installed measure
 * factory are shared by all these steps, so their changes must stay balanced on every exit.
 */
#include "factory/CLngTokenFactoryIm.h"

#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirConfigTokenI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyUnkWrap.h"
#include "core/DirectionsWarning.h"
#include "core/Ensure.h"
#include "language/CLngExpressionParser.h"
#include "language/CLngExpressionTokenI.h"
#include "platform/win/Crt.h"
#include "strings/CLngStringGeneratorIm.h"
#include "tokens/CLngStructuralTokens.h"
#include "tokens/CLngTokenAttribute.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenLookupTable.h"
#include "tokens/CLngTokenResultCache.h"
#include "tokens/CLngTokenResults.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{

// The node's text as a NUL-terminated name of at most kLngTokenNameUnits - 1 units, else "Not
// implemented".
void CopyName(const SLngParsedNode& node, char16_t (&name)[kLngTokenNameUnits])
{
    // A name of 255 units still fits with its terminator; one of 256 fails rather than being cut,
    // since a cut name could match another token.
    if (!node.hasText)
        ThrowNotImplemented();
    const std::uint32_t units = node.textUnits;
    if (units + 1 > kLngTokenNameUnits)
        ThrowNotImplemented();
    if (units != 0)
        std::memcpy(name, node.text.text, units * sizeof(char16_t));
    name[units] = 0;
}

} // namespace

// Marks one id, mapping or name as being built and counts the nesting for as long as it lives.
class CLngTokenFactoryIm::CBuildGuard
{
  public:
    // The key is kept as a view, so its characters must outlive the guard. A repeated key throws
    // before anything is pushed, and since the destructor doesn't run for a constructor that
    // threw, the stack stays balanced. The kind is part of the match: a string and a mapping of
    // the same name don't block each other.
    CBuildGuard(CLngTokenFactoryIm& factory, EBuildKind kind, std::u16string_view key)
        : m_factory(factory)
    {
        if (factory.IsBuilding(kind, key))
            ThrowNotImplemented();
        factory.m_building.push_back({kind, key});
    }
    CBuildGuard(const CBuildGuard&) = delete;
    CBuildGuard& operator=(const CBuildGuard&) = delete;
    // Pops the last entry without checking which it is, so guards must end in reverse order of
    // their creation, as local objects do.
    ~CBuildGuard() { m_factory.m_building.pop_back(); }

  private:
    CLngTokenFactoryIm& m_factory;
};

// A factory can't exist without a names setup, which every creation record receives: a missing
// style, network or setup throws here. The table rows are read through pointers later on, so they
// must outlive the factory.
CLngTokenFactoryIm::CLngTokenFactoryIm(const CLngTokenFactoryContext& context,
                                       const SLngTokenTables& tables)
    : m_context(context), m_tables(tables), m_cache(MakeMyUnk<CLngTokenResultCache>())
{
    CMyUnkPtr<CDirConfigNetworkI> network;
    if (m_context.style)
        m_context.style->GetNetwork(network);
    if (!network || network->GetNamesSetup(m_namesSetup) == 0 || !m_namesSetup)
        ThrowNotImplemented();
    IndexBuiltins();
}

// Builds an open-addressing hash index over the built-in rows. A slot holds the row number plus
// one, so that 0 can mean a free slot.
void CLngTokenFactoryIm::IndexBuiltins()
{
    std::size_t slots = 16;
    // The size is a power of two, so that a mask can replace a division, and at least twice the
    // row count, so that free slots remain and each probe ends. For 50 rows it goes 16, 32, 64,
    // 128.
    while (slots < 2 * static_cast<std::size_t>(m_tables.builtinCount))
        slots *= 2;
    m_builtinSlots.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::uint32_t i = 0; i < m_tables.builtinCount; ++i)
    {
        const SHashedKey key = HashKey(m_tables.builtin[i].name);
        std::size_t slot = key.hash & mask;
        bool taken = false;
        // The probe runs on to a free slot and wraps at the end of the table; lookups must step in
        // the same way to find what is put here.
        for (; m_builtinSlots[slot] != 0; slot = (slot + 1) & mask)
            if (SameUnits(HashKey(m_tables.builtin[m_builtinSlots[slot] - 1].name).text, key.text))
                taken = true; // an earlier row of the name decides
        if (!taken)
            m_builtinSlots[slot] = i + 1;
    }
}

// Follows the probe of the index until a free slot shows that the name isn't there.
const SLngBuiltinTokenRow* CLngTokenFactoryIm::FindBuiltin(const SHashedKey& name) const noexcept
{
    const std::size_t mask = m_builtinSlots.size() - 1;
    for (std::size_t slot = name.hash & mask; m_builtinSlots[slot] != 0; slot = (slot + 1) & mask)
    {
        const SLngBuiltinTokenRow& row = m_tables.builtin[m_builtinSlots[slot] - 1];
        const char16_t* p = row.name;
        std::size_t i = 0;
        // A shorter row name stops the loop at its terminator. A longer one survives it and is
        // rejected by the test after it: looking up "Foo" against a row "FooBar" matches three
        // units, then finds "B" instead of the terminator.
        while (i < name.text.size() && p[i] == name.text[i])
            ++i;
        if (i == name.text.size() && p[i] == 0)
            return &row;
    }
    return nullptr;
}

// The explicit releases set the order in which the references are given up, cached tokens first,
// whatever order the fields are declared in.
CLngTokenFactoryIm::~CLngTokenFactoryIm()
{
    EmptyCaches();
    m_cache.Release();
    m_measureFactory.Release();
    m_previousMeasureFactories.clear();
    m_parser.Release();
    m_namesSetup.Release();
}

// Asks just for the presence of the string and compiles nothing, so true doesn't promise that
// GetToken succeeds. The reverse also holds: GetToken gives an empty text for an id that is
// missing here.
bool CLngTokenFactoryIm::HasToken(const char16_t* id)
{
    const char16_t* text = nullptr;
    return m_context.resources && m_context.resources->GetString(id, text) != 0;
}

// On failure generator keeps its old value. An id the language lacks isn't a failure: it yields a
// generator over the empty text.
bool CLngTokenFactoryIm::CreateStringGenerator(const char16_t* id,
                                               CMyUnkPtr<CLngStringGeneratorI>& generator)
{
    CMyUnkPtr<CLngTokenI> token;
    if (!GetToken(id, 0, token))
        return false;
    generator = MakeMyUnk<CLngStringGeneratorIm>(std::move(token));
    return true;
}

// The text has no id, so its tree isn't kept; its constants, attributes and named strings still
// come from the shared caches.
bool CLngTokenFactoryIm::CreateExpressionStringGenerator(const char16_t* text,
                                                         CMyUnkPtr<CLngStringGeneratorI>& generator)
{
    CMyUnkPtr<CLngTokenI> token;
    if (!ParseToken(text, 0, token))
        return false;
    generator = MakeMyUnk<CLngStringGeneratorIm>(std::move(token));
    return true;
}

// Drops what was compiled and computed, while the built-in index and the names setup stay, since
// they depend on the tables and the style alone.
void CLngTokenFactoryIm::Reset()
{
    m_cache->Reset();
    EmptyCaches();
}

// The map keys are views into the key blocks or, for constants, into the tokens' own text, so the
// maps are emptied before the blocks go. With no room left, the next KeepKey starts a new block.
void CLngTokenFactoryIm::EmptyCaches() noexcept
{
    m_idCache.RemoveAll();
    m_markedIdCache.RemoveAll();
    m_nameCache.RemoveAll();
    m_constants.RemoveAll();
    m_attributes.RemoveAll();
    m_keyBlocks.clear();
    m_keyNext = nullptr;
    m_keyRoom = 0;
}

// Copies a key into storage that lasts until EmptyCaches, because callers pass views of
// short-lived text. Growing the list moves just the pointers to the blocks, so views handed out
// earlier stay valid. The copy has no terminator.
std::u16string_view CLngTokenFactoryIm::KeepKey(std::u16string_view key)
{
    // Ids and names are short: a block holds some hundred of them.
    constexpr std::size_t kBlockUnits = 2048;
    // The rest of the old block is left unused. A key longer than 2048 units gets a block of
    // exactly its own size.
    if (key.size() > m_keyRoom)
    {
        const std::size_t units = key.size() > kBlockUnits ? key.size() : kBlockUnits;
        m_keyBlocks.reserve(m_keyBlocks.size() + 1);
        m_keyBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        m_keyNext = m_keyBlocks.back().get();
        m_keyRoom = units;
    }
    char16_t* const copy = m_keyNext;
    key.copy(copy, key.size());
    m_keyNext += key.size();
    m_keyRoom -= key.size();
    return std::u16string_view(copy, key.size());
}

// The public form compiles the id as an unmarked reference.
bool CLngTokenFactoryIm::GetToken(const char16_t* id, CMyUnkPtr<CLngTokenI>& token)
{
    return GetToken(id, 0, token);
}

bool CLngTokenFactoryIm::ParseToken(const char16_t* text, CMyUnkPtr<CLngTokenI>& token)
{
    return ParseToken(text, 0, token);
}

bool CLngTokenFactoryIm::GetToken(const char16_t* id,
                                  std::uint32_t mark,
                                  CMyUnkPtr<CLngTokenI>& token)
{
    if (id == nullptr)
        id = u"";
    // @x and @@x compile the same text into different tokens: each mark has its own entry.
    CIdTokens& cache = mark != 0 ? m_markedIdCache : m_idCache;
    const SHashedKey key = HashKey(id);
    // While a measure format compiles, its measure names are its own parts: the same text in two
    // formats makes two trees, and neither is shared.
    const bool cacheable = !m_measureFactory;
    const SIdToken* cached = cacheable ? cache.FindValue(key) : nullptr;
    if (cached != nullptr)
    {
        // A cached string must count like a freshly built one, or an enclosing string would be
        // stored as not reading the route. One step is enough, because the enclosing build just
        // compares the count before and after.
        if (cached->readsRoute)
            ++m_routeReadingTokens;
        token = cached->token;
        return true;
    }
    // Stops strings that name each other: if A holds B and B holds A, the inner request for A
    // finds it on the stack and fails. Testing here gives false instead of the guard's exception.
    // The mark isn't part of the test.
    if (IsBuilding(eBuildId, key.text))
        return false;
    const char16_t* text = nullptr;
    // Without resources, or while a measure format compiles, the text is left empty as well, but
    // no warning is given.
    if (!m_context.resources || m_context.resources->GetString(id, text) == 0 || text == nullptr)
    {
        // A string the configuration names and the language lacks gives an empty text; the user
        // is told (once per factory: the empty token is kept like any other).
        if (m_context.resources && cacheable)
        {
            const char16_t* language = m_context.resources->GetId();
            ReportDirectionsWarning(
                u"the string \"" + std::u16string(id) + u"\" is not defined in the language " +
                std::u16string(language != nullptr ? language : u"") + u": its text is left empty");
        }
        text = u"";
    }
    CMyUnkPtr<CLngTokenI> built;
    // Any change of the count during the build, however deep, means that something in the tree
    // reads the route.
    const std::uint32_t routeReadingBefore = m_routeReadingTokens;
    {
        const CBuildGuard guard(*this, eBuildId, key.text);
        // A failed text isn't cached, so the next request for the id compiles it again.
        if (!ParseToken(text, mark, built))
            return false;
    }
    // The id belongs to the caller, so the cache needs its own copy of the key; the hash is
    // reused.
    if (cacheable)
        cache[SHashedKey{KeepKey(key.text), key.hash}] =
            SIdToken{built, m_routeReadingTokens != routeReadingBefore};
    token = std::move(built);
    return true;
}

// Compiles a text with no regard to any id; token is written just on success.
bool CLngTokenFactoryIm::ParseToken(const char16_t* text,
                                    std::uint32_t mark,
                                    CMyUnkPtr<CLngTokenI>& token)
{
    // Most texts are one braced literal: its constant is made without a tree, as the tree's
    // root would make it.
    if (text != nullptr && text[0] == u'{')
    {
        // For "{abc}" end stops at 4 with the terminator behind it, giving the constant "abc" of 3
        // units. "{}" and "{a}{b}" fail the test below and go to the parser.
        std::uint32_t end = 1;
        while (text[end] != 0 && text[end] != u'}')
            ++end;
        if (text[end] == u'}' && text[end + 1] == 0 && end > 1)
        {
            // The shortcut applies the limit of BuildToken, so a literal at the deepest level
            // fails just as it would through a tree.
            if (m_depth >= kLngMaxBuildDepth)
                return false;
            CreateConstant(text + 1, end - 1, token);
            return true;
        }
    }
    if (!m_parser)
        m_parser = MakeMyUnk<CLngExpressionParser>();
    // The tokens are built from the parser's flat form, read while they are built. A text that
    // names a string compiles that string inside it: each nesting has its own nodes.
    if (m_parsedTexts.size() <= m_parseDepth)
        m_parsedTexts.emplace_back();
    // Held by reference while nested texts append entries, so the container must keep references
    // valid when it grows at its end. An entry is used again by the next text at the same depth.
    CLngParsedNodes& nodes = m_parsedTexts[m_parseDepth];
    if (!m_parser->ParseNodes(text, nodes))
        return false;
    // Steps the depth back on every exit, including an exception. The count rises after parsing,
    // so a text that fails to parse leaves it alone.
    struct SDepth
    {
        std::uint32_t& depth;
        ~SDepth() { --depth; }
    } const nesting{++m_parseDepth};
    CMyUnkPtr<CLngTokenI> built;
    if (!BuildToken(nodes, nodes[0], mark, built))
        return false;
    token = std::move(built);
    return true;
}

// Builds one node and turns failures into false. The depth runs across nested texts too, so it
// limits a chain of strings naming strings as well as deep groups. True with an empty token is
// possible, for a node kind that has no case here.
bool CLngTokenFactoryIm::BuildToken(const CLngParsedNodes& tree,
                                    const SLngParsedNode& node,
                                    std::uint32_t mark,
                                    CMyUnkPtr<CLngTokenI>& token)
{
    if (m_depth >= kLngMaxBuildDepth)
        return false;
    ++m_depth;
    try
    {
        switch (node.kind)
        {
        case eLENText:
            CreateTextToken(node, token);
            break;
        case eLENVariable:
            CreateLookupTableToken(tree, node, token);
            break;
        case eLENToken:
            CreateNamedToken(tree, node, token);
            break;
        case eLENIdentifier:
            CreateAttributeToken(node, token);
            break;
        case eLENGroup:
        case eLENRoot:
            CreateSequenceToken(tree, node, mark, token);
            break;
        default:
            // Numbers are taken by BuildArguments.
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory says nothing about the text, so it passes to the caller, while
        // other standard exceptions just fail the text. Both ways undo the count first.
        --m_depth;
        throw;
    }
    catch (const std::exception&)
    {
        --m_depth;
        return false;
    }
    --m_depth;
    return true;
}

void CLngTokenFactoryIm::CreateAttributeToken(const SLngParsedNode& node,
                                              CMyUnkPtr<CLngTokenI>& token)
{
    const SLngTextSpan span = node.hasText ? node.text : SLngTextSpan{};
    const std::uint32_t units = node.hasText ? node.textUnits : 0;
    // Counted before the lookup, so that a shared attribute token also marks the string around it
    // as reading the route.
    ++m_routeReadingTokens;
    // An attribute reads its value at the item and keeps nothing of it: every reference to one
    // name is one token, which "IsEmpty" recognises when its branch says it again.
    const SHashedKey key = HashKey(std::u16string_view(span.text, units));
    if (const CMyUnkPtr<CLngTokenI>* found = m_attributes.FindValue(key))
    {
        token = *found;
        return;
    }
    CMyUnkPtr<CLngTokenI> made =
        MakeMyUnk<CLngTokenAttribute>(span.text, span.length, m_context.network, m_cache);
    m_attributes[SHashedKey{KeepKey(key.text), key.hash}] = made;
    token = std::move(made);
}

void CLngTokenFactoryIm::CreateTextToken(const SLngParsedNode& node, CMyUnkPtr<CLngTokenI>& token)
{
    // An empty text gives a sequence with no parts rather than a constant.
    if (!node.hasText || node.text.length == 0)
    {
        token = MakeMyUnk<CLngTokenSequence>(MakeMyUnk<CLngTokenColl>(), 0u);
        return;
    }
    CreateConstant(node.text.text, node.textUnits, token);
}

// Equal literals share one token. Constants don't raise the route-reading count, so a string made
// of them alone is cached as not reading the route.
void CLngTokenFactoryIm::CreateConstant(const char16_t* text,
                                        std::uint32_t units,
                                        CMyUnkPtr<CLngTokenI>& token)
{
    const SHashedKey key = HashKey(std::u16string_view(text, units));
    if (const CMyUnkPtr<CLngTokenI>* found = m_constants.FindValue(key))
    {
        token = *found;
        return;
    }
    CMyUnkPtr<CLngTokenTextIm> copy =
        MakeMyUnk<CLngTokenTextIm>(text, CLngTokenTextIm::SUnits{units});
    // The key views the token's own copy of the text, which lives as long as the map entry holds
    // the token, so KeepKey isn't needed. Moving the pointer afterwards doesn't move the text.
    const std::u16string_view kept(copy->GetText(), units);
    CMyUnkPtr<CLngTokenI> made =
        MakeMyUnk<CLngTokenConstant>(MakeMyUnk<CLngTokenResultSimple>(std::move(copy), 0u));
    m_constants[SHashedKey{kept, key.hash}] = made;
    token = std::move(made);
}

// With arguments the name is a mapping and the first argument that isn't a number is its key;
// without them it is the id of another string.
void CLngTokenFactoryIm::CreateLookupTableToken(const CLngParsedNodes& tree,
                                                const SLngParsedNode& node,
                                                CMyUnkPtr<CLngTokenI>& token)
{
    char16_t name[kLngTokenNameUnits];
    CopyName(node, name);
    const std::uint32_t mark = node.mark;
    if (node.childCount != 0)
    {
        CMyUnkPtr<CLngTokenColl> arguments;
        CMyUnkPtr<CLngTokenNumeric> numeric;
        BuildArguments(tree, node, arguments, numeric);
        if (arguments->GetCount() == 0)
            ThrowNotImplemented(); // only numbers: no key
        CMyUnkPtr<CDirConfigMapI> mapping;
        if (!m_context.resources || m_context.resources->GetLookupMapping(name, mapping) == 0 ||
            !mapping)
            ThrowNotImplemented();
        // The values compile while the table is built: one that names this mapping fails.
        const CBuildGuard guard(*this, eBuildMapping, name);
        token = MakeMyUnk<CLngTokenLookupTable>(mapping, (*arguments)[0], m_cache,
                                                static_cast<CLngTokenFactoryI*>(this), mark);
        return;
    }
    // GetToken would accept an unknown id as an empty text, so this test is what makes a reference
    // to a missing string fail the text naming it.
    if (!HasToken(name))
        ThrowNotImplemented();
    // The mark passes on, which selects the cache and the form of the named string's tree.
    if (!GetToken(name, mark, token))
        ThrowNotImplemented();
}

void CLngTokenFactoryIm::CreateSequenceToken(const CLngParsedNodes& tree,
                                             const SLngParsedNode& node,
                                             std::uint32_t mark,
                                             CMyUnkPtr<CLngTokenI>& token)
{
    // A single literal is returned without a sequence around it, the same result as the shortcut
    // in ParseToken. In that case the mark plays no part.
    if (node.childCount == 1)
    {
        const SLngParsedNode& child = tree[node.firstChild];
        if (child.kind == eLENText)
        {
            CreateTextToken(child, token);
            return;
        }
    }
    CMyUnkPtr<CLngTokenColl> arguments;
    CMyUnkPtr<CLngTokenNumeric> numeric;
    BuildArguments(tree, node, arguments, numeric);
    // This mark comes from whoever asked for the sequence, while its parts were built with the
    // node's own mark.
    token = MakeMyUnk<CLngTokenSequence>(std::move(arguments), mark);
}

// Sorts the children: numbers go to numeric, where the last one wins, and the rest go to the
// collection in order. Arguments a, 3, b, 5 give the collection a, b and the number 5. The
// collection is made even when it stays empty.
void CLngTokenFactoryIm::BuildArguments(const CLngParsedNodes& tree,
                                        const SLngParsedNode& node,
                                        CMyUnkPtr<CLngTokenColl>& arguments,
                                        CMyUnkPtr<CLngTokenNumeric>& numeric)
{
    arguments = MakeMyUnk<CLngTokenColl>();
    const std::uint32_t mark = node.mark;
    for (std::uint32_t index = node.firstChild; index != SLngParsedNode::kNone;
         index = tree[index].nextSibling)
    {
        const SLngParsedNode& child = tree[index];
        if (child.kind == eLENNumber)
        {
            char16_t digits[kLngTokenNameUnits];
            CopyName(child, digits);
            // Read as a 32-bit value: a number outside that range fails the text instead of
            // arriving cut or saturated.
            char16_t* end = nullptr;
            // The conversion sets errno on overflow but doesn't clear it on success, so an older
            // error would otherwise fail a good number. 2147483648 is one past the range and
            // fails.
            errno = 0;
            const std::int32_t value = rovadel::crt::wcstol(digits, &end, 10);
            if (errno == ERANGE)
                ThrowNotImplemented();
            numeric = MakeMyUnk<CLngTokenNumeric>(value);
            continue;
        }
        CMyUnkPtr<CLngTokenI> argument;
        // Turns false back into an exception, so that the failure climbs to the node above instead
        // of leaving a gap in the arguments.
        if (!BuildToken(tree, child, mark, argument))
            ThrowNotImplemented();
        if (argument)
            arguments->Add(argument, node.childCount);
    }
}

// Resolves a name in a fixed order: select token of the style, built-in token, part of the measure
// format. The first that applies decides, so a built-in name hides a measure part of the same
// name. Arguments are built before the name is looked up, so a bad argument fails the reference
// whatever the name is.
void CLngTokenFactoryIm::CreateNamedToken(const CLngParsedNodes& tree,
                                          const SLngParsedNode& node,
                                          CMyUnkPtr<CLngTokenI>& token)
{
    CLngTokenCreateData data;
    data.context = &m_context;
    data.tokenFactory = this;
    data.measureState = this;
    data.namesSetup = m_namesSetup;
    data.cache = m_cache;
    data.routeReadingTokens = &m_routeReadingTokens;
    if (node.childCount != 0)
        BuildArguments(tree, node, data.arguments, data.numeric);
    CopyName(node, data.name);

    // A select token, chosen by the style's definition of the name.
    if (m_context.style && m_context.style->FindToken(data.name, data.definition) != 0 &&
        data.definition)
    {
        const std::uint32_t type = data.definition->GetType();
        // A definition of the system type, or one that no select row matches, stays in the record,
        // and the built-in creator can take its format from it.
        if (type != eTTSystem)
        {
            const std::uint32_t feed = data.definition->GetFeedType();
            for (std::uint32_t i = 0; i < m_tables.selectCount; ++i)
            {
                const SLngSelectTokenRow& row = m_tables.select[i];
                if (row.tokenType != type || row.feedType != feed)
                    continue;
                // The row that matches decides even without a creator; no later row or built-in
                // token is tried.
                if (row.creator == nullptr)
                    ThrowNotImplemented();
                const CBuildGuard guard(*this, eBuildName, data.name);
                row.creator(data, token);
                // Select tokens count as reading the route without asking what their creator does.
                ++m_routeReadingTokens;
                return;
            }
        }
    }
    else
        data.definition.Release();

    // A built-in token: names compared exactly, the first row of a name.
    const SHashedKey name = HashKey(std::u16string_view(data.name, node.textUnits));
    if (const SLngBuiltinTokenRow* row = FindBuiltin(name))
    {
        CreateBuiltinToken(*row, name, data, token);
        return;
    }

    // A part of the measure format being set up.
    if (m_measureFactory && m_measureFactory->CreateToken(data.name, data.numeric, token))
        return;
    ThrowNotImplemented();
}

void CLngTokenFactoryIm::CreateBuiltinToken(const SLngBuiltinTokenRow& row,
                                            const SHashedKey& name,
                                            const CLngTokenCreateData& data,
                                            CMyUnkPtr<CLngTokenI>& token)
{
    if (row.creator == nullptr)
        ThrowNotImplemented();
    if (row.cache != 0)
    {
        // The cache knows just the name: a later reference gets the first token, whatever its own
        // arguments are.
        if (const CMyUnkPtr<CLngTokenI>* cached = m_nameCache.FindValue(name))
        {
            ++m_routeReadingTokens;
            token = *cached;
            return;
        }
    }
    CMyUnkPtr<CLngTokenI> built;
    {
        // A creator that compiles texts of its own (resources, formats) must not meet its own
        // name in them.
        const CBuildGuard guard(*this, eBuildName, data.name);
        row.creator(data, built);
    }
    // A creator may return without making a token; that fails the reference and nothing is cached.
    if (!built)
        ThrowNotImplemented();
    // A rearranging token adds nothing of its own, but its arguments have already been counted
    // while they were built.
    if (!RearrangesArguments(row.creator))
        ++m_routeReadingTokens;
    if (row.cache != 0)
    {
        // The name lies in the record on the caller's stack, so the cache key needs a lasting
        // copy.
        m_nameCache[SHashedKey{KeepKey(name.text), name.hash}] = built;
    }
    token = std::move(built);
}

// Each call needs one ResetMeasureTokenFactory. The current factory is saved even when it is
// empty: after set A, set B, the first reset brings back A and the second none. While one is
// installed, GetToken neither reads nor fills its caches.
void CLngTokenFactoryIm::SetMeasureTokenFactory(const CMyUnkPtr<CMeasureTokenFactoryI>& factory)
{
    // A format whose texts build another format gets its own installation back afterwards.
    m_previousMeasureFactories.push_back(m_measureFactory);
    m_measureFactory = factory;
}

void CLngTokenFactoryIm::ResetMeasureTokenFactory()
{
    if (m_previousMeasureFactories.empty())
    {
        m_measureFactory.Release();
        return;
    }
    m_measureFactory = std::move(m_previousMeasureFactories.back());
    m_previousMeasureFactories.pop_back();
}

// A linear search over the open builds, which number no more than the current nesting.
bool CLngTokenFactoryIm::IsBuilding(EBuildKind kind, std::u16string_view key) const noexcept
{
    for (const SBuilding& building : m_building)
        if (building.kind == kind && SameUnits(building.key, key))
            return true;
    return false;
}

// Throws when the context leads to no names setup; factory then keeps its old value.
void CreateTokenFactory(const CLngTokenFactoryContext& context,
                        CMyUnkPtr<CLngTextGenFactoryI>& factory)
{
    factory = MakeMyUnk<CLngTokenFactoryIm>(context);
}
