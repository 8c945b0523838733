#include "tokens/CImpactParamsProvider.h"

#include "config/CDirConfigTokenI.h"
#include "core/CIdentifiersCache.h"

#include <cstdint>
#include <stdexcept>
#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

namespace
{

// The definition's Param ids.
constexpr std::uint32_t kParamOrigin = 107;
constexpr std::uint32_t kParamPosition = 108;
constexpr std::uint32_t kParamElementType = 109;
constexpr std::uint32_t kParamSystemKey = 110;

struct SNamedValue
{
    const char16_t* name;
    std::uint32_t value;
};

constexpr SNamedValue kSystemKeys[] = {
    {u"eSKTDepartment", eSKTDepartment},
    {u"eSKTDestination", eSKTDestination},
    {u"eSKTDoorPosition", eSKTDoorPosition},
};
constexpr SNamedValue kOrigins[] = {
    {u"eOTBegin", eOTBegin},
    {u"eOTEnd", eOTEnd},
    {u"eCustom", eCustom},
};
constexpr SNamedValue kPositions[] = {
    {u"ePTPrevious", ePTPrevious},
    {u"ePTCurrent", ePTCurrent},
};
constexpr SNamedValue kElementTypes[] = {
    {u"tovuNETEdge", eOETEdge},
    {u"tovuNETJunction", eOETJunction},
};

template <std::size_t N>
bool Match(const SNamedValue (&rows)[N], const char16_t* text, std::uint32_t& value) noexcept
{
    for (const SNamedValue& row : rows)
        if (u_strcasecmp(row.name, text, U_COMPARE_IGNORE_CASE) == 0)
        {
            value = row.value;
            return true;
        }
    return false;
}

template <std::size_t N>
std::uint32_t MatchOrThrow(const SNamedValue (&rows)[N], const char16_t* text)
{
    std::uint32_t value = 0;
    if (!Match(rows, text, value))
        throw std::runtime_error("Not implemented");
    return value;
}

bool Param(CDirConfigTokenI& definition, std::uint32_t id, const char16_t*& text)
{
    text = nullptr;
    if (definition.GetParam(id, text) == 0)
        return false;
    if (text == nullptr)
        text = u"";
    return true;
}

} // namespace

void CImpactParamsProvider::ReadOrigin(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                       const CMyUnkPtr<CIdentifiersCache>& identifiers,
                                       SOriginSetting& setting)
{
    SOriginSetting read = kNoOriginSetting;
    const char16_t* text = nullptr;
    if (definition)
    {
        if (Param(*definition, kParamSystemKey, text))
        {
            read.systemKey = MatchOrThrow(kSystemKeys, text);
            read.systemKeySet = 1;
        }
        if (read.systemKeySet == 0)
        {
            if (Param(*definition, kParamOrigin, text))
            {
                read.originSet = 1;
                if (!Match(kOrigins, text, read.originKind))
                {
                    // Any other text names a part of the recognition data.
                    if (identifiers && !identifiers->Find(text, read.customPart))
                        throw std::runtime_error("Not implemented");
                    read.originKind = eCustom;
                }
            }
            if (Param(*definition, kParamPosition, text))
                read.position = MatchOrThrow(kPositions, text);
        }
        if (Param(*definition, kParamElementType, text))
            read.elementType = MatchOrThrow(kElementTypes, text);
    }
    setting = read;
}
