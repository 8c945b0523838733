/*
 * Turns the "Formatting" element of the configuration into a CDirConfigFormattingIm holding unit
 * switches, units and groups. ReadFormatting locates the three sections and passes each to a list
 * reader, which calls an item reader for every child and stores what it gets under the item's unit
 * or id. Switches, units and groups are each read inside the parser's ReadItem, and an item reader
 * answers 1 with its out pointer set, while callers skip an item that answers 0. One parser is
 * shared by all steps: it looks up names, converts numbers, tracks the element path and takes the
 * errors.
 */
#include "formatting/CDirFormattingReader.h"

#include "core/CMyUnkWrap.h"
#include "formatting/FormattingNames.h"
#include "model/CDirConfigFormattingIm.h"

#include <array>
#include <cmath>

using rovadel::config::detail::ForEachChildElement;
using Scope = CDirConfigDOMParserIm::CPathScope;
namespace names = rovadel::config::detail;

namespace
{

// A unit named in the length table (kind 1) or else in the time table (kind 0).
bool FindUnit(CDirConfigDOMParserIm& parser,
              const char16_t* text,
              std::uint32_t& kind,
              std::uint32_t& id) noexcept
{
    // The length table is searched first, so a name found in both tables would count as a length.
    // On a miss kind is left untouched, so callers must test the result before using it.
    if (parser.LookUpName(text, names::kLengthUnitNames, id))
    {
        kind = names::kLengthUnitKind;
        return true;
    }
    if (parser.LookUpName(text, names::kTimeUnitNames, id))
    {
        kind = names::kTimeUnitKind;
        return true;
    }
    return false;
}

// An optional bound of a range: an empty text raises emptyMessage.
bool ReadBound(CDirConfigDOMParserIm& parser,
               const QXML::CXmlElement* element,
               const char16_t* name,
               const char16_t* emptyMessage,
               double& value)
{
    // Three cases are kept apart: an absent attribute answers false and leaves value alone, an
    // empty one is an error, and any other text must convert to a finite number. The conversion
    // relies on RaiseError not returning for the empty text.
    const char16_t* const text = GetDomAttributeValue(element, name);
    if (text == nullptr)
        return false;
    if (*text == 0)
        parser.RaiseError(emptyMessage);
    value = parser.RequireFiniteDecimal(text);
    return true;
}

// This must equal the id that kRangeParamNames gives the decimal places parameter, because
// ReadRange uses it to decide which value to check.
constexpr std::uint32_t kDecimalPlacesParam = 2;
// The error text in ReadRange spells out the same limit, so the two have to change together.
constexpr std::uint32_t kMostDecimalPlaces = 15;

// Digits between optional spaces, of a value from 0 to 15: a double shows no more decimals.
bool IsDecimalPlaces(const char16_t* text) noexcept
{
    // A null text is treated as empty and fails for want of digits. " 07 " passes with value 7,
    // while "16", "-1", "2.5" and "1 5" fail. Only the space character is skipped, so a tab is
    // refused.
    const char16_t* c = text != nullptr ? text : u"";
    while (*c == u' ')
        ++c;
    std::uint32_t value = 0;
    const char16_t* digits = c;
    for (; *c >= u'0' && *c <= u'9'; ++c)
    {
        value = value * 10 + static_cast<std::uint32_t>(*c - u'0');
        // Testing after each digit keeps value from overflowing on a long text: it is at most 15
        // before a step, so it never exceeds 159. Leading zeros do no harm, as "0015" still gives
        // 15.
        if (value > kMostDecimalPlaces)
            return false;
    }
    // No digit was consumed, so the text is empty, blank or starts with some other character.
    if (c == digits)
        return false;
    while (*c == u' ')
        ++c;
    return *c == u'\0';
}

} // namespace

CDirFormattingReader::CDirFormattingReader(CDirConfigDOMParserIm& parser) noexcept
    : m_parser(parser)
{
}

void CDirFormattingReader::ReadFormatting(const QXML::CXmlElement* element,
                                          CMyUnkPtr<CDirConfigFormattingI>& out)
{
    Scope scope(m_parser, u"Formatting");
    // The order fixes the indexes used below: 0 is "UnitSwitches", which may be absent, 1 is
    // "Units" and 2 is "Groups", which are both required.
    std::array<SDirConfigSection, 3> sections{{{u"UnitSwitches"}, {u"Units"}, {u"Groups"}}};
    m_parser.FindSections(element, sections.data(), sections.size());
    if (sections[1].element == nullptr)
        m_parser.RaiseError(u"Section \"Units\" is absent.");
    if (sections[2].element == nullptr)
        m_parser.RaiseError(u"Section \"Groups\" is absent.");

    // The object is filled completely before out is assigned, so an exception from any section
    // leaves the caller's pointer as it was.
    CMyUnkPtr<CDirConfigFormattingIm> formatting = MakeMyUnk<CDirConfigFormattingIm>();
    if (sections[0].element != nullptr)
        ReadUnitSwitches(sections[0].element, *formatting);
    ReadUnits(sections[1].element, *formatting);
    ReadGroups(sections[2].element, *formatting);
    out = formatting;
}

void CDirFormattingReader::ReadUnitSwitches(const QXML::CXmlElement* element,
                                            CDirConfigFormattingIm& formatting)
{
    Scope scope(m_parser, u"UnitSwitches");
    ForEachChildElement(element, u"UnitSwitch",
                        [&](QXML::CXmlElement* child)
                        {
                            // The result is tested before the kind because unitSwitch may still be
                            // empty when the item was not read; the short circuit keeps
                            // GetUnitKind from being called on it.
                            CMyUnkPtr<CDirConfigUnitSwitchI> unitSwitch;
                            // Time switches are validated but have no use.
                            if (ReadUnitSwitch(child, unitSwitch) != 0 &&
                                unitSwitch->GetUnitKind() == names::kLengthUnitKind)
                                formatting.SetUnitSwitch(unitSwitch->GetBaseUnit(), unitSwitch);
                        });
}

std::uint32_t CDirFormattingReader::ReadUnitSwitch(const QXML::CXmlElement* element,
                                                   CMyUnkPtr<CDirConfigUnitSwitchI>& out)
{
    // Out of memory passes on, as in every other reader: a switch dropped for it would leave a
    // configuration that reads as complete with the switch missing.
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"UnitSwitch");
            CMyUnkPtr<CDirConfigUnitSwitchIm> unitSwitch = MakeMyUnk<CDirConfigUnitSwitchIm>();
            const char16_t* const text = m_parser.RequireAttribute(element, u"baseUnit");
            std::uint32_t kind = 0;
            std::uint32_t unit = 0;
            if (!FindUnit(m_parser, text, kind, unit))
                m_parser.RaiseError(u"Unsupported units found.");
            unitSwitch->SetUnit(kind, unit);

            // ReadRange has no ReadItem of its own, so an error in one range ends the reading of
            // the whole switch, not just of that range.
            ForEachChildElement(element,
                                [&](QXML::CXmlElement* child)
                                {
                                    CMyUnkPtr<CDirConfigRangeI> range;
                                    if (ReadRange(child, range) != 0)
                                        unitSwitch->AddRange(range);
                                });
            out = unitSwitch;
            return 1;
        });
}

std::uint32_t CDirFormattingReader::ReadRange(const QXML::CXmlElement* element,
                                              CMyUnkPtr<CDirConfigRangeI>& out)
{
    // The caller passes children without filtering by name, so other elements are turned away
    // here, with no error raised.
    if (!IsDomNodeName(element, u"Range"))
        return 0;
    CMyUnkPtr<CDirConfigRangeIm> range = MakeMyUnk<CDirConfigRangeIm>();
    double from = 0;
    // Either bound may be missing. SetFrom and SetTo are called only for an attribute that is
    // present, so a missing bound is not confused with a bound of 0.
    const bool hasFrom =
        ReadBound(m_parser, element, u"from", u"\"from\" value must be specified.", from);
    if (hasFrom)
        range->SetFrom(from);
    double to = 0;
    if (ReadBound(m_parser, element, u"to", u"\"to\" value must be specified.", to))
    {
        // Equal bounds are refused too: from 5 to 5 raises the error, from 0 to 0.5 passes. With
        // only "to" given there is nothing to compare.
        if (hasFrom && !(from < to))
            m_parser.RaiseError(u"\"from\" value must be less than \"to\".");
        range->SetTo(to);
    }
    ForEachChildElement(element, u"Param",
                        [&](QXML::CXmlElement* param)
                        {
                            std::uint32_t id = 0;
                            const char16_t* value = nullptr;
                            m_parser.ReadParam(param, names::kRangeParamNames, id, value);
                            // Only the decimal places value is checked here; the other parameters
                            // are stored as the text that ReadParam returned.
                            if (id == kDecimalPlacesParam && !IsDecimalPlaces(value))
                                m_parser.RaiseError(
                                    u"DecimalPlaces must be a whole number from 0 to 15: \"%s\".",
                                    value);
                            range->SetParam(id, value);
                        });
    out = range;
    return 1;
}

void CDirFormattingReader::ReadUnits(const QXML::CXmlElement* element,
                                     CDirConfigFormattingIm& formatting)
{
    Scope scope(m_parser, u"Units");
    ForEachChildElement(element, u"Unit",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigUnitI> unit;
                            if (ReadUnit(child, unit) == 0)
                                return;
                            // FindUnit yields just two kinds, so anything that is not a time unit
                            // is a length unit. The kind must pick the setter, since ids come from
                            // a separate name table for each kind.
                            if (unit->GetUnitKind() == names::kTimeUnitKind)
                                formatting.SetTimeUnit(unit->GetId(), unit);
                            else
                                formatting.SetLengthUnit(unit->GetId(), unit);
                        });
}

std::uint32_t CDirFormattingReader::ReadUnit(const QXML::CXmlElement* element,
                                             CMyUnkPtr<CDirConfigUnitI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"Unit");
            CMyUnkPtr<CDirConfigUnitIm> unit = MakeMyUnk<CDirConfigUnitIm>();
            std::uint32_t kind = 0;
            std::uint32_t id = 0;
            if (!FindUnit(m_parser, m_parser.RequireAttribute(element, u"id"), kind, id))
                m_parser.RaiseError(u"Unsupported units found.");
            unit->SetUnit(kind, id);

            // The base unit is a unit of the same kind.
            const char16_t* const base = m_parser.RequireAttribute(element, u"baseUnit");
            std::uint32_t baseUnit = 0;
            // The name is looked up only in the table of the unit's own kind, so a time unit
            // cannot take a length unit as its base.
            if (kind == names::kLengthUnitKind)
                m_parser.ConvertName(base, names::kLengthUnitNames, baseUnit);
            else
                m_parser.ConvertName(base, names::kTimeUnitNames, baseUnit);
            unit->SetBaseUnit(baseUnit);

            // The negated comparison refuses 0, negative values and NaN in one test, and isfinite
            // refuses infinity. A ratio of 0.5 passes.
            const double ratio =
                m_parser.ReadDecimalSetting(m_parser.RequireAttribute(element, u"ratio"));
            // A ratio of 1e-400 reads as 0; a negative one would turn every length negative.
            if (!(ratio > 0.0) || !std::isfinite(ratio))
                m_parser.RaiseError(u"Invalid ratio value found.");
            unit->SetRatio(ratio);

            ForEachChildElement(element, u"Resource",
                                [&](QXML::CXmlElement* resource)
                                {
                                    const char16_t* key = nullptr;
                                    const char16_t* stringId = nullptr;
                                    m_parser.ReadResource(resource, key, stringId);
                                    std::uint32_t word = 0;
                                    // The key goes through ConvertName with no fallback here,
                                    // unlike in ReadGroup, where an unknown key is noted and the
                                    // group kept.
                                    m_parser.ConvertName(key, names::kUnitWordKeys, word);
                                    unit->SetResource(word, stringId);
                                });
            out = unit;
            return 1;
        });
}

void CDirFormattingReader::ReadGroups(const QXML::CXmlElement* element,
                                      CDirConfigFormattingIm& formatting)
{
    Scope scope(m_parser, u"Groups");
    ForEachChildElement(element, u"Group",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigGroupI> group;
                            // The group is stored under the id it was given while being read, so
                            // GetId may be called only after a nonzero result.
                            if (ReadGroup(child, group) != 0)
                                formatting.SetGroup(group->GetId(), group);
                        });
}

std::uint32_t CDirFormattingReader::ReadGroup(const QXML::CXmlElement* element,
                                              CMyUnkPtr<CDirConfigGroupI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"Group");
            CMyUnkPtr<CDirConfigGroupIm> group = MakeMyUnk<CDirConfigGroupIm>();
            std::uint32_t id = 0;
            // The id is required and resolved before any resource is read, so a group without a
            // usable id never reaches SetGroup.
            m_parser.RequireName(element, u"id", names::kGroupIds, id);
            group->SetId(id);

            ForEachChildElement(
                element, u"Resource",
                [&](QXML::CXmlElement* resource)
                {
                    const char16_t* key = nullptr;
                    const char16_t* stringId = nullptr;
                    m_parser.ReadResource(resource, key, stringId);
                    std::uint32_t resourceKey = 0;
                    // LookUpName reports a miss through its result, which lets the loop go on to
                    // the next resource.
                    if (m_parser.LookUpName(key, names::kResourceKeys, resourceKey))
                    {
                        group->SetResource(resourceKey, stringId);
                        return;
                    }
                    // An unknown or absent key is passed over and the group kept;
                    // the error list notes it, so that a misspelt key can be
                    // found.
                    Scope resourceScope(m_parser, u"Resource");
                    m_parser.RecordError(u"Resource key \"%s\" is ignored.", key);
                });
            // Reached even when keys were ignored, so a group may be handed out with only some of
            // its resources, or none.
            out = group;
            return 1;
        });
}
