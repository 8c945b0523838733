#pragma once

// What the token factory hands to the creator of a named token, and the tables that say which
// creator builds which name.

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenFactoryContext.h"

#include <cstdint>

class CDirConfigTokenI;
class CLngTokenColl;
class CLngTokenFactoryI;
class CLngTokenI;
class CLngTokenNumeric;
class CLngTokenResultCache;
class CMeasureFactoryStateI;
class CNamesSetupI;

// A token name with its terminator fits this many UTF-16 units.
inline constexpr std::uint32_t kLngTokenNameUnits = 256;

// The creation record of one named token.
struct CLngTokenCreateData
{
    // The name starts empty; its units past the terminator are never read, so a record made for
    // each named token leaves them as they are.
    CLngTokenCreateData() noexcept { name[0] = 0; }
    CLngTokenCreateData(const CLngTokenCreateData&) = delete;
    CLngTokenCreateData& operator=(const CLngTokenCreateData&) = delete;

    // The factory's context: the services of the configuration.
    const CLngTokenFactoryContext* context = nullptr;
    // The reference's arguments in order: empty when it has none, an empty collection when all of
    // them are numbers.
    CMyUnkPtr<CLngTokenColl> arguments;
    // The last number among the arguments; empty when none.
    CMyUnkPtr<CLngTokenNumeric> numeric;
    // The token name, NUL-terminated.
    char16_t name[kLngTokenNameUnits];
    // The factory's faces, for tokens that compile texts of their own.
    CLngTokenFactoryI* tokenFactory = nullptr;
    CMeasureFactoryStateI* measureState = nullptr;
    CMyUnkPtr<CNamesSetupI> namesSetup;
    // The style's token definition of this name; empty when the style has none.
    CMyUnkPtr<CDirConfigTokenI> definition;
    CMyUnkPtr<CLngTokenResultCache> cache;
    // How many tokens that read more than their arguments and a measured value the factory has
    // built or handed out so far; null outside a factory.
    const std::uint32_t* routeReadingTokens = nullptr;
};

// A creator builds its token from the record into token, checking its requirements; a failed
// requirement throws std::runtime_error, which fails the text holding the reference.
using LngTokenCreator = void (*)(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);

// A built-in token: a row with the cache mark builds its token once per factory (until Reset)
// and shares it under its name. A row without a creator yet makes the reference fail.
struct SLngBuiltinTokenRow
{
    std::uint32_t cache;
    const char16_t* name;
    LngTokenCreator creator;
};

// A select token, chosen by the type and feed type of the style's definition of the name.
struct SLngSelectTokenRow
{
    std::uint32_t tokenType;
    std::uint32_t feedType;
    LngTokenCreator creator;
};

// The two tables a factory resolves names with, rows in the order they are tried.
struct SLngTokenTables
{
    const SLngBuiltinTokenRow* builtin = nullptr;
    std::uint32_t builtinCount = 0;
    const SLngSelectTokenRow* select = nullptr;
    std::uint32_t selectCount = 0;
};

// The system's 50 built-in tokens and 7 select tokens.
const SLngTokenTables& GetLngTokenTables() noexcept;

// Whether creator is one of the system's creators whose tokens only rearrange what their
// arguments produce ("Select", "FirstUpper", "IsEmpty"), reading nothing themselves.
bool RearrangesArguments(LngTokenCreator creator) noexcept;

// The index of the first attribute of that name in the directions network (ignoring case); false
// when the network has none.
bool FindNetworkAttribute(const CLngTokenCreateData& data,
                          const char16_t* name,
                          std::uint32_t& index);

// The shared steps of the measure creators: the distance (duration) format of the record's
// definition, built on first use. "Not implemented" without a definition or measure formatter
// factory, or when no format results; "Bad format" for a definition that is none. A format
// whose building made or took no token reading more than the measured value is entered in the
// record's result cache as one that says the same for the same value.
void GetDistanceFormat(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& format);
void GetDurationFormat(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& format);
