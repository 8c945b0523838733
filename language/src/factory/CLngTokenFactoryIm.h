#pragma once

// CLngTokenFactoryIm: turns language expressions into token trees for one generator
// configuration. Made as CMyUnkWrap<CLngTokenFactoryIm> (MakeMyUnk) or by CreateTokenFactory.
//
// Tokens are cached by string id and variable mark, literal texts by their characters, attribute
// references and the cacheable built-in tokens by name, until Reset. A string id, lookup mapping or
// token name whose building is under way cannot be asked for again from inside it, and the tokens
// built while one is built nest at most kLngMaxBuildDepth deep, so that a text that names itself
// fails instead of recursing.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/detail/CMyChainedMap.h"
#include "factory/CLngTokenCreateData.h"
#include "language/CLngExpressionParser.h"
#include "language/CLngTextGenFactoryI.h"
#include "language/CLngTokenFactoryContext.h"
#include "language/CLngTokenFactoryI.h"
#include "language/CLngTokenI.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

class CLngTokenColl;
class CLngTokenNumeric;
class CLngTokenResultCache;
class CNamesSetupI;

// How deep the tokens being built may nest, counted over every text compiled on the way.
inline constexpr std::uint32_t kLngMaxBuildDepth = 512;

class CLngTokenFactoryIm : public CLngTextGenFactoryI,
                           public CLngTokenFactoryI,
                           public CMeasureFactoryStateI
{
  public:
    // Copies the context and takes the names setup of the style's network section; throws
    // std::runtime_error "Not implemented" when there is none. tables must outlive the factory.
    explicit CLngTokenFactoryIm(const CLngTokenFactoryContext& context,
                                const SLngTokenTables& tables = GetLngTokenTables());
    CLngTokenFactoryIm(const CLngTokenFactoryIm&) = delete;
    CLngTokenFactoryIm& operator=(const CLngTokenFactoryIm&) = delete;
    ~CLngTokenFactoryIm() override;

    // CLngTextGenFactoryI and CLngTokenFactoryI
    bool HasToken(const char16_t* id) override;
    bool CreateStringGenerator(const char16_t* id,
                               CMyUnkPtr<CLngStringGeneratorI>& generator) override;
    bool CreateExpressionStringGenerator(const char16_t* text,
                                         CMyUnkPtr<CLngStringGeneratorI>& generator) override;
    void Reset() override;
    bool GetToken(const char16_t* id, CMyUnkPtr<CLngTokenI>& token) override;
    bool ParseToken(const char16_t* text, CMyUnkPtr<CLngTokenI>& token) override;

    // The token of the string of id compiled with a variable mark (1 for @@): cached under the
    // id and the mark. False when the text does not compile, or when the id is being built.
    bool GetToken(const char16_t* id, std::uint32_t mark, CMyUnkPtr<CLngTokenI>& token);
    // The token of an expression text whose whole-text sequence carries the mark. False when it
    // does not compile; token is then untouched. Throws std::bad_alloc.
    bool ParseToken(const char16_t* text, std::uint32_t mark, CMyUnkPtr<CLngTokenI>& token);

    // CMeasureFactoryStateI: each Set is undone by one Reset, which brings the previous
    // installation back. While one is installed the string id cache is neither read nor filled.
    void SetMeasureTokenFactory(const CMyUnkPtr<CMeasureTokenFactoryI>& factory) override;
    void ResetMeasureTokenFactory() override;

    const CLngTokenFactoryContext& GetContext() const noexcept { return m_context; }

  private:
    // What a build under way is keyed by.
    enum EBuildKind : std::uint32_t
    {
        eBuildId = 0,
        eBuildMapping = 1,
        eBuildName = 2
    };
    class CBuildGuard;

    // The token of node, one of tree's nodes.
    bool BuildToken(const CLngParsedNodes& tree,
                    const SLngParsedNode& node,
                    std::uint32_t mark,
                    CMyUnkPtr<CLngTokenI>& token);
    void CreateTextToken(const SLngParsedNode& node, CMyUnkPtr<CLngTokenI>& token);
    void CreateAttributeToken(const SLngParsedNode& node, CMyUnkPtr<CLngTokenI>& token);
    // The constant of a non-empty literal of units UTF-16 units (no NUL among them), shared by
    // every equal literal.
    void CreateConstant(const char16_t* text, std::uint32_t units, CMyUnkPtr<CLngTokenI>& token);
    void CreateLookupTableToken(const CLngParsedNodes& tree,
                                const SLngParsedNode& node,
                                CMyUnkPtr<CLngTokenI>& token);
    void CreateSequenceToken(const CLngParsedNodes& tree,
                             const SLngParsedNode& node,
                             std::uint32_t mark,
                             CMyUnkPtr<CLngTokenI>& token);
    void BuildArguments(const CLngParsedNodes& tree,
                        const SLngParsedNode& node,
                        CMyUnkPtr<CLngTokenColl>& arguments,
                        CMyUnkPtr<CLngTokenNumeric>& numeric);
    void CreateNamedToken(const CLngParsedNodes& tree,
                          const SLngParsedNode& node,
                          CMyUnkPtr<CLngTokenI>& token);
    struct SHashedKey;
    void CreateBuiltinToken(const SLngBuiltinTokenRow& row,
                            const SHashedKey& name,
                            const CLngTokenCreateData& data,
                            CMyUnkPtr<CLngTokenI>& token);
    // The built-in rows by name (an open table of row numbers plus one, 0 free), and the first
    // row of name, or null.
    void IndexBuiltins();
    const SLngBuiltinTokenRow* FindBuiltin(const SHashedKey& name) const noexcept;

    bool IsBuilding(EBuildKind kind, std::u16string_view key) const noexcept;
    // A copy of key that lives until Reset, for a cache to be keyed by.
    std::u16string_view KeepKey(std::u16string_view key);
    void EmptyCaches() noexcept;

    CLngTokenFactoryContext m_context;
    const SLngTokenTables& m_tables;
    std::vector<std::uint32_t> m_builtinSlots;
    CMyUnkPtr<CNamesSetupI> m_namesSetup;
    CMyUnkPtr<CLngExpressionParser> m_parser;
    // The parsed forms of the texts being compiled, one per nesting (a deque: an outer text's
    // nodes stay where they are while an inner one is parsed), kept for their buffers.
    std::deque<CLngParsedNodes> m_parsedTexts;
    std::uint32_t m_parseDepth = 0;
    CMyUnkPtr<CMeasureTokenFactoryI> m_measureFactory;
    // The installations a nested format set-up replaced, innermost last.
    std::vector<CMyUnkPtr<CMeasureTokenFactoryI>> m_previousMeasureFactories;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
    // A key that views a text kept elsewhere, with its hash (h * 33 + unit over its units).
    struct SHashedKey
    {
        std::u16string_view text;
        std::uint32_t hash;
    };
    // Whether two texts hold the same units, compared as bytes.
    static bool SameUnits(std::u16string_view a, std::u16string_view b) noexcept
    {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
    }
    // The key of a NUL-terminated text, its length and hash found in one pass.
    static SHashedKey HashKey(const char16_t* text) noexcept
    {
        std::uint32_t h = 0;
        const char16_t* p = text;
        for (; *p != 0; ++p)
            h = h * 33u + static_cast<std::uint32_t>(*p);
        return {std::u16string_view(text, static_cast<std::size_t>(p - text)), h};
    }
    static SHashedKey HashKey(std::u16string_view text) noexcept
    {
        std::uint32_t h = 0;
        for (const char16_t c : text)
            h = h * 33u + static_cast<std::uint32_t>(c);
        return {text, h};
    }
    struct STextKeyTraits
    {
        using Key = std::u16string_view;
        using Arg = const SHashedKey&;
        static std::uint32_t Hash(const SHashedKey& key) noexcept { return key.hash; }
        static bool Equal(std::u16string_view stored, const SHashedKey& key) noexcept
        {
            return SameUnits(stored, key.text);
        }
        static void Make(void* where, const SHashedKey& key) { ::new (where) Key(key.text); }
    };
    using CTextTokens = rovadel::core::detail::CMyChainedMap<STextKeyTraits, CMyUnkPtr<CLngTokenI>>;
    // The token of an id, and whether its tree holds a token that reads more than a measured
    // value (counted again each time the token is handed out).
    struct SIdToken
    {
        CMyUnkPtr<CLngTokenI> token;
        bool readsRoute = false;
    };
    using CIdTokens = rovadel::core::detail::CMyChainedMap<STextKeyTraits, SIdToken>;
    // The tokens of ids without and with a mark, and of the cacheable built-in names; their keys
    // view copies kept by KeepKey.
    CIdTokens m_idCache{257, 32};
    CIdTokens m_markedIdCache{67, 16};
    CTextTokens m_nameCache{67, 16};
    // The literal constants; the keys view each constant's own copy of its text.
    CTextTokens m_constants{257, 32};
    // The attribute references by name; their keys view copies kept by KeepKey.
    CTextTokens m_attributes{67, 16};
    // The copies of the keys of the caches, in blocks that live until Reset.
    std::vector<std::unique_ptr<char16_t[]>> m_keyBlocks;
    char16_t* m_keyNext = nullptr;
    std::size_t m_keyRoom = 0;
    // The ids, mappings and names being built, innermost last; each key is the caller's text,
    // which lives for as long as its build.
    struct SBuilding
    {
        EBuildKind kind;
        std::u16string_view key;
    };
    std::vector<SBuilding> m_building;
    std::uint32_t m_depth = 0;
    // How many tokens that read the route, the item or the network (anything but the arguments
    // they are given and a measured value) were built or handed out so far: a measure format
    // whose building adds none says the same for the same value (CLngTokenCreateData).
    std::uint32_t m_routeReadingTokens = 0;
};
