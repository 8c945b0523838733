// The direction texts of the output: its three text generators from the style's Formatting
// section, and the tagged strings of items, events and the route summary.

#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigResourceI.h"
#include "core/CMyString.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDataType.h"
#include "core/CVoidHndlVImp.h"
#include "generator/CDirGeneratorI.h"
#include "generator/CDirStopI.h"
#include "generator/CRouteItemI.h"
#include "generator/DirStringTags.h"
#include "generator/SDirOutputRecord.h"
#include "language/CDirTextGeneratorI.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngStringI.h"
#include "language/CLngTextGenFactoryI.h"
#include "language/CLngTextIm.h"
#include "output/CDirOutput.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace
{

// One row of the tables below: the resource key that a formatting group is asked for, and the tag
// that marks the resulting string in the output text. The tables are separate because the same key
// can need another tag depending on whether it describes a stop, a maneuver or the summary.
struct SKeyTag
{
    std::uint32_t key;
    std::uint32_t tag;
};

// These rows are added to the summary collection after its template lines, under the collection's
// own key, so one GenerateText call covers both.
constexpr SKeyTag kSummaryExtras[] = {
    {kResourceKeyLength, kStringTagLength},
    {kResourceKeyTime, kStringTagTime},
    {kResourceKeyETA, kStringTagArrivalTime},
    {kResourceKeyCumulLength, kStringTagCumulativeLength},
};

// For a stop, kResourceKeyTime yields the time window and the plain time comes from
// kResourceKeyFullTime. In kManeuverStrings the same kResourceKeyTime yields the plain time, so
// rows can't be copied between the two tables unchecked.
constexpr SKeyTag kStopStrings[] = {
    {kResourceKeyFullTime, kStringTagTime},
    {kResourceKeyStayTime, kStringTagServiceTime},
    {kResourceKeyWaitTime, kStringTagWaitTime},
    {kResourceKeyViolationTime, kStringTagViolationTime},
    {kResourceKeyTime, kStringTagTimeWindow},
    {kResourceKeyLength, kStringTagLength},
    {kResourceKeyGeneral, kStringTagSummary},
};

// The summary tag is fed by the Drive key here but by the General key in kStopStrings.
// BuildItemTexts relies on this when it substitutes an item's own format for the Drive row.
constexpr SKeyTag kManeuverStrings[] = {
    {kResourceKeyCumulLength, kStringTagCumulativeLength},
    {kResourceKeyETA, kStringTagArrivalTime},
    {kResourceKeyLength, kStringTagLength},
    {kResourceKeyTime, kStringTagTime},
    {kResourceKeyDrive, kStringTagSummary},
};

// Registered together with kManeuverStrings, but BuildItemTexts walks this table again by itself,
// so the row order is also the order in which the strings are added to an item.
constexpr SKeyTag kRoadNameStrings[] = {
    {kResourceKeyStreet, kStringTagStreetName},       {kResourceKeyAltNames, kStringTagAltNames},
    {kResourceKeyCrossStreet, kStringTagCrossStreet}, {kResourceKeyExit, kStringTagExit},
    {kResourceKeyBranch, kStringTagBranch},           {kResourceKeyToward, kStringTagToward},
};

// Distances at or below one millimetre (in miles, at 1609 m to the mile) are no length.
constexpr double kNoLength = 6.215040397762585e-07;

// The line separator of summary templates: a backslash and a small n, as the resource writes it.
constexpr char16_t kLineSeparator[] = u"\\n";

// Gives an empty pointer when the style has no formatting section or the section lacks the group.
// Callers decide what that means: the summary and maneuver set-ups throw, while the stop set-up
// carries on without strings.
CMyUnkPtr<CDirConfigGroupI> FindFormattingGroup(CDirConfigStyleI& style, std::uint32_t id)
{
    CMyUnkPtr<CDirConfigFormattingI> formatting;
    style.GetFormatting(formatting);
    CMyUnkPtr<CDirConfigGroupI> group;
    if (!formatting || formatting->FindGroup(id, group) == 0 || !group)
        group.Release();
    return group;
}

template <std::size_t N>
void RegisterStrings(CDirTextStringGeneratorImpl& strings, const SKeyTag (&rows)[N])
{
    for (const SKeyTag& row : rows)
    {
        // AddString requires this output argument; its value is not used.
        std::uint32_t known = 0;
        strings.AddString(row.key, row.tag, known);
    }
}

// Generates key on strings and adds what it gives to text.
void AddGenerated(CDirTextStringGeneratorI* strings,
                  std::uint32_t key,
                  void* record,
                  CLngTextIm& text)
{
    // Stop strings are optional, since ConfigureStopTexts may leave none, so a missing generator
    // simply adds nothing.
    if (strings == nullptr)
        return;
    CMyUnkPtr<CLngStringI> string;
    std::uint32_t tag = 0;
    // The tag comes back from the generator as registered from the tables, so callers name only
    // the key. A false result leaves the text as it was.
    if (strings->GenerateString(key, record, string, tag))
        text.Add(tag, string);
}

// The item's instruction, tagged with its role, when the item has one.
void AddInstruction(CRouteItemI& item, SDirOutputRecord& record, CLngTextIm& text)
{
    // The tag is the role reported by the item itself, not one from the tables. An instruction
    // that generates no string adds no entry.
    CMyUnkPtr<CLngStringGeneratorI> instruction;
    std::uint32_t role = 0;
    if (!item.GetTextGenerator(instruction, role) || !instruction)
        return;
    CMyUnkPtr<CLngStringI> string;
    instruction->Generate(&record, string);
    if (string)
        text.Add(role, string);
}

// The string generator of the instruction's Drive format held by the item, when there is one.
bool FindBypassFormat(CRouteItemI& item, CMyUnkPtr<CLngStringGeneratorI>& format)
{
    // The type id has to be checked before the static_cast further down, because the value is held
    // through its base type and the cast itself verifies nothing.
    CMyUnkPtr<CMyStrURLIEx> values;
    CMyUnkPtr<CRDataType> value;
    if (!item.GetValues(values) || !values || values->Get(u"BypassFormat", value) == 0 || !value ||
        value->GetTypeId() != kRDTypeVoid)
        return false;
    CVoidHndlVInt* handle = nullptr;
    // The handle's type name is compared by content, not by pointer, and must match before the
    // handle is asked for its object.
    if (static_cast<CRVoidType*>(value.Get())->GetValue(handle) == 0 || handle == nullptr ||
        std::strcmp(handle->GetTypeName(), kVoidHandleTypeName) != 0)
        return false;
    return handle->Get(format) && format;
}

} // namespace

// Builds the summary generator from a template that is split into lines, one expression for each.
// Throws when the group, the resources or the template text is missing. The members are assigned
// last, so after a throw the former generator and its key still belong together.
void CDirOutput::ConfigureSummaryTexts(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                                       const CMyUnkPtr<CDirConfigStyleI>& style,
                                       const CMyUnkPtr<CDirConfigResourceI>& resources,
                                       std::uint32_t summaryWithTime)
{
    const CMyUnkPtr<CDirConfigGroupI> group = FindFormattingGroup(*style, kFormattingGroupSummary);
    if (!group)
        throw std::runtime_error("Not implemented");
    CMyUnkPtr<CDirTextGeneratorImpl> texts =
        MakeMyUnk<CDirTextGeneratorImpl>(group, resources, factory);

    const char16_t* stringId = nullptr;
    // General is the fallback key. Drive is taken only when summaryWithTime is zero and the group
    // has a Drive resource; a group without one uses General whatever the flag says.
    std::uint32_t key = kResourceKeyGeneral;
    if (summaryWithTime == 0 && group->GetResource(kResourceKeyDrive, stringId) != 0)
        key = kResourceKeyDrive;
    const char16_t* templateText = nullptr;
    if (group->GetResource(key, stringId) == 0 || !resources ||
        resources->GetString(stringId, templateText) == 0 || templateText == nullptr)
        throw std::runtime_error("Generic exception");

    // Every line of the whole template, however long: a cut would lose the template's end or
    // leave an expression that no longer compiles.
    texts->AddCollection(key);
    const std::u16string whole(templateText);
    // The separator is two characters long, not one newline. For a template of A, separator, B,
    // the first search finds index 1 and adds "A", start becomes 1 + 2 = 3, and the next search
    // finds nothing, so "B" is added and the loop ends.
    const std::size_t separator = std::char_traits<char16_t>::length(kLineSeparator);
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t found = whole.find(kLineSeparator, start);
        const std::u16string line = whole.substr(
            start, found == std::u16string::npos ? std::u16string::npos : found - start);
        // Added before the end test so that the last line is kept too. An empty template therefore
        // gives one empty expression, and a template ending in a separator gives an empty last
        // one.
        texts->AddExpression(key, line.c_str());
        if (found == std::u16string::npos)
            break;
        start = found + separator;
    }
    for (const SKeyTag& row : kSummaryExtras)
    {
        std::uint32_t known = 0;
        texts->AddString(key, row.key, row.tag, known);
    }
    m_summaryTexts = CMyUnkPtr<CDirTextGeneratorI>(texts);
    // GenerateSummaryTexts has to ask for the very key the collection was added under, so the key
    // is stored along with the generator.
    m_summaryTextKey = key;
}

void CDirOutput::ConfigureStopTexts(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                                    const CMyUnkPtr<CDirConfigStyleI>& style)
{
    const CMyUnkPtr<CDirConfigGroupI> group = FindFormattingGroup(*style, kFormattingGroupStop);
    if (!group)
    {
        // Drops strings built from an earlier style; otherwise stops would go on using formats
        // that the present style does not have.
        m_stopStrings.Release();
        return;
    }
    CMyUnkPtr<CDirTextStringGeneratorImpl> strings =
        MakeMyUnk<CDirTextStringGeneratorImpl>(group, factory);
    RegisterStrings(*strings, kStopStrings);
    m_stopStrings = CMyUnkPtr<CDirTextStringGeneratorI>(strings);
}

// Unlike the stop strings, this group is required: without it the set-up throws and
// m_maneuverStrings keeps its former value.
void CDirOutput::ConfigureManeuverTexts(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                                        const CMyUnkPtr<CDirConfigStyleI>& style)
{
    const CMyUnkPtr<CDirConfigGroupI> group = FindFormattingGroup(*style, kFormattingGroupManeuver);
    if (!group)
        throw std::runtime_error("Not implemented");
    CMyUnkPtr<CDirTextStringGeneratorImpl> strings =
        MakeMyUnk<CDirTextStringGeneratorImpl>(group, factory);
    RegisterStrings(*strings, kManeuverStrings);
    RegisterStrings(*strings, kRoadNameStrings);
    m_maneuverStrings = CMyUnkPtr<CDirTextStringGeneratorI>(strings);
}

// Collects an item's strings in a fixed order: instruction, stop measures, stop details,
// cumulative length and arrival time, then the maneuver measures and road names. An item with a
// current stop gets the stop rows and one without gets the maneuver rows, never both. The texts
// argument is replaced only at the end.
void CDirOutput::BuildItemTexts(CRouteItemI& item,
                                double time,
                                double length,
                                std::uint32_t kind,
                                std::uint32_t stopIndex,
                                SDirOutputRecord& record,
                                CMyUnkPtr<CLngTextI>& texts)
{
    CMyUnkPtr<CLngTextIm> text = MakeMyUnk<CLngTextIm>();
    AddInstruction(item, record, *text);
    CMyUnkPtr<CLngStringGeneratorI> bypass;
    const bool hasBypass = FindBypassFormat(item, bypass);

    const bool hasTime = time > 0.0;
    // A length of 0.0000005 miles is about 0.8 millimetres and counts as none, so rounding residue
    // does not produce a length string.
    const bool hasLength = length > kNoLength;
    const bool hasMeasure = hasTime || hasLength;
    CDirStopI* const stop = record.currentStop;
    CDirTextStringGeneratorI* const stopStrings = m_stopStrings.Get();
    CDirTextStringGeneratorI* const maneuverStrings = m_maneuverStrings.Get();
    const bool stopRows = stop != nullptr && stopStrings != nullptr;
    // Details belong to each arrival and to the departure with stop index 0, which has no earlier
    // arrival to carry them. A departure with index 1 gets only the measures, so the details are
    // not repeated after its arrival.
    const bool stopDetails =
        stopRows && ((kind == kRouteItemDeparture && stopIndex == 0) || kind == kRouteItemArrival);

    if (stopRows)
    {
        if (hasTime)
            AddGenerated(stopStrings, kResourceKeyFullTime, &record, *text);
        if (hasLength)
            AddGenerated(stopStrings, kResourceKeyLength, &record, *text);
        // The summary row needs just one of the two measures, so an item with a time but no length
        // still gets it.
        if (hasMeasure)
            AddGenerated(stopStrings, kResourceKeyGeneral, &record, *text);
    }
    if (stopDetails)
    {
        CMyDateTime windowStart;
        CMyDateTime windowEnd;
        // The window values themselves are not used here; the call only tells whether the stop has
        // a window. The string is generated from the record.
        if (stop->GetTimeWindow(windowStart, windowEnd))
            AddGenerated(stopStrings, kResourceKeyTime, &record, *text);
        if (stop->GetValue(kStopValueWait) > 0.0)
            AddGenerated(stopStrings, kResourceKeyWaitTime, &record, *text);
        if (stop->GetValue(kStopValueViolation) > 0.0)
            AddGenerated(stopStrings, kResourceKeyViolationTime, &record, *text);
        if (stop->GetValue(kStopValueService) > 0.0)
            AddGenerated(stopStrings, kResourceKeyStayTime, &record, *text);
    }
    // These two are requested for stops and maneuvers alike, which is why they stand outside the
    // branches on stop.
    AddGenerated(maneuverStrings, kResourceKeyCumulLength, &record, *text);
    AddGenerated(maneuverStrings, kResourceKeyETA, &record, *text);
    // The test is on the stop, not on stopRows: a stop without stop strings does not fall back to
    // the maneuver measures.
    if (stop == nullptr)
    {
        // The Drive row and the bypass format both supply the summary string, so exactly one of
        // them runs when there is a measure.
        if (hasMeasure && !hasBypass)
            AddGenerated(maneuverStrings, kResourceKeyDrive, &record, *text);
        if (hasMeasure && hasBypass)
        {
            // The instruction's own Drive format, kept even when it says nothing.
            CMyUnkPtr<CLngStringI> string;
            bypass->Generate(&record, string);
            text->Add(kStringTagSummary, string);
        }
        if (hasLength)
            AddGenerated(maneuverStrings, kResourceKeyLength, &record, *text);
        if (hasTime)
            AddGenerated(maneuverStrings, kResourceKeyTime, &record, *text);
        // Standard mode leaves the road names out, although they are registered in every mode.
        if (m_mode != kGenModeStandard)
            for (const SKeyTag& row : kRoadNameStrings)
                AddGenerated(maneuverStrings, row.key, &record, *text);
    }
    texts = CMyUnkPtr<CLngTextI>(text);
}

// Returns false as long as ConfigureSummaryTexts has not stored a generator.
bool CDirOutput::GenerateSummaryTexts(SDirOutputRecord& record, CMyUnkPtr<CLngTextI>& texts)
{
    return m_summaryTexts && m_summaryTexts->GenerateText(m_summaryTextKey, &record, texts);
}

// Events get only their instruction and the arrival time; no stop, length or road name strings are
// requested for them.
void CDirOutput::BuildEventTexts(CRouteItemI& item,
                                 SDirOutputRecord& record,
                                 CMyUnkPtr<CLngTextI>& texts)
{
    CMyUnkPtr<CLngTextIm> text = MakeMyUnk<CLngTextIm>();
    AddInstruction(item, record, *text);
    AddGenerated(m_maneuverStrings.Get(), kResourceKeyETA, &record, *text);
    texts = CMyUnkPtr<CLngTextI>(text);
}
