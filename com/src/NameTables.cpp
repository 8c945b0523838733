/*
 * Translates enumeration values to texts and back by scanning tables row by row, and replaces
 * newer maneuver types for lower versions. Two general scans do the lookups; the named functions
 * only choose the table, so both directions of an enumeration read the same rows. No state is
 * kept, and the texts handed out are not copies.
 */
#include "com/NameTables.h"

namespace rovadel::com
{
std::int32_t ValueFromName(const EnumNameRow* table, const char16_t* text) noexcept
{
    if (table == nullptr || text == nullptr)
        return kNameNotFound;
    // No length is passed: a row with a negative value must end the table, and its name is never
    // compared.
    for (const EnumNameRow* row = table; row->value >= 0; ++row)
    {
        const char16_t* a = row->name;
        const char16_t* b = text;
        while (*a != u'\0' && *a == *b)
        {
            ++a;
            ++b;
        }
        // Both texts must end together, so "stop" does not match "stops"; case counts too.
        if (*a == u'\0' && *b == u'\0')
            return row->value;
    }
    return kNameNotFound;
}

const char16_t* NameFromValue(const EnumNameRow* table, std::int32_t value) noexcept
{
    if (table == nullptr)
        return u"";
    const EnumNameRow* row = table;
    for (; row->value >= 0; ++row)
        if (row->value == value)
            return row->name;
    return row->name; // the end row's empty text
}

std::int32_t ManeuverTypeFromName(const char16_t* text) noexcept
{
    return ValueFromName(ManeuverTypeNameTable, text);
}

const char16_t* ManeuverTypeName(std::int32_t value) noexcept
{
    return NameFromValue(ManeuverTypeNameTable, value);
}

std::int32_t OutputTypeFromName(const char16_t* text) noexcept
{
    return ValueFromName(OutputTypeNameTable, text);
}

const char16_t* OutputTypeName(std::int32_t value) noexcept
{
    return NameFromValue(OutputTypeNameTable, value);
}

std::int32_t UnitFromName(const char16_t* text) noexcept
{
    return ValueFromName(UnitNameTable, text);
}

const char16_t* UnitName(std::int32_t value) noexcept
{
    return NameFromValue(UnitNameTable, value);
}

std::int32_t DirectionStringTypeFromName(const char16_t* text) noexcept
{
    return ValueFromName(DirectionStringTypeNames, text);
}

const char16_t* DirectionStringTypeName(std::int32_t value) noexcept
{
    return NameFromValue(DirectionStringTypeNames, value);
}

// Version 3 passes both tests, version 4 only the second: a right ramp becomes bear right at 3 and
// stays at 4, while left-then-right becomes its first turn, left, at both.
std::int32_t ManeuverTypeForVersion(std::int32_t version, std::int32_t type) noexcept
{
    if (version < 4)
    {
        if (type == tovuDMTRampRight)
            return tovuDMTBearRight;
        if (type == tovuDMTRampLeft)
            return tovuDMTBearLeft;
    }
    if (version < 5)
    {
        if (type == tovuDMTTurnLeftRight || type == tovuDMTTurnLeftLeft)
            return tovuDMTTurnLeft;
        if (type == tovuDMTTurnRightLeft || type == tovuDMTTurnRightRight)
            return tovuDMTTurnRight;
    }
    return type;
}
} // namespace rovadel::com
