/*
 * Writes distances and durations as text from configured format strings. A format token compiles
 * its unit words in its constructor, and Load compiles the main string and an optional alternative
 * for small values. CreateToken makes the number and word tokens for named placeholders and keeps
 * them in m_parts as well as handing them out. Generate first stores the current value or unit
 * word in those shared tokens, then runs the chosen string, which reads them. Load therefore has
 * to come before Generate, and since Generate changes the tokens, two calls on one format object
 * must not overlap.
 */
#include "measures/CMeasureFormatTokens.h"

#include "config/CDirConfigFormattingI.h"
#include "core/CMyString.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "language/CLngGenerationContext.h"
#include "tokens/CLngTokenColl.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <unicode/ustring.h>

namespace
{

// Used for a configured unit that lacks one of its words; the other configuration failures here go
// through ThrowNotImplemented.
[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// Unit word resource keys of the Formatting section.
constexpr std::uint32_t kWordSingular = 0;
constexpr std::uint32_t kWordPlural = 1;
constexpr std::uint32_t kWordNeutral = 2;

// Range parameter ids of a unit switch.
constexpr std::uint32_t kRangeDisplayUnit = 0;
constexpr std::uint32_t kRangeThreshold = 1;
constexpr std::uint32_t kRangeDecimalPlaces = 2;

// The largest count of decimals a number prints with.
constexpr std::uint32_t kMaxDecimals = 100;

// Case-insensitive comparison option of the display unit names.
constexpr std::uint32_t kDisplayUnitCompare = 0x10000;

// Maps the unit name written in a range to the numeric id under which the unit's words are stored.
struct SDisplayUnitName
{
    const char16_t* name;
    std::uint32_t unit;
};
constexpr SDisplayUnitName kDisplayUnits[] = {
    {u"Mile", 0},         {u"Kilometer", 1}, {u"Meter", 2},
    {u"NauticalMile", 5}, {u"Yard", 4},      {u"Foot", 3},
};

// Leaves unit untouched when the name is null or unknown. The null test is needed because the
// string comparison reads its arguments.
bool FindDisplayUnit(const char16_t* name, std::uint32_t& unit) noexcept
{
    if (name == nullptr)
        return false;
    for (const SDisplayUnitName& row : kDisplayUnits)
        if (u_strcasecmp(row.name, name, kDisplayUnitCompare) == 0)
        {
            unit = row.unit;
            return true;
        }
    return false;
}

// A decimal count text: ASCII digits only, at most kMaxDecimals.
std::uint32_t ReadDecimals(const char16_t* text)
{
    // Capping inside the loop keeps a long digit string from overflowing: "12345" runs 1, 12, 123,
    // then 100 and 100. The cap at the return catches text that ends just after passing the limit,
    // such as "250".
    std::uint32_t n = 0;
    const char16_t* c = text;
    while (*c == u' ')
        ++c;
    // At least one digit is required after the leading spaces, so an empty text is refused and not
    // read as 0. Reading stops at the first character that is no digit.
    if (*c < u'0' || *c > u'9')
        ThrowNotImplemented();
    for (; *c >= u'0' && *c <= u'9'; ++c)
        n = n >= kMaxDecimals ? kMaxDecimals : n * 10 + static_cast<std::uint32_t>(*c - u'0');
    return n > kMaxDecimals ? kMaxDecimals : n;
}

// A placeholder without a number, or with a negative one, prints with no decimals.
std::uint32_t NumericDecimals(const CMyUnkPtr<CLngTokenNumeric>& numeric) noexcept
{
    if (!numeric || numeric->GetValue() < 0)
        return 0;
    const auto n = static_cast<std::uint32_t>(numeric->GetValue());
    return n > kMaxDecimals ? kMaxDecimals : n;
}

// The number flag decides which token CreateToken makes: a value when true, a unit word when
// false. Several names may share a kind, so a value and its unit word are computed from the same
// case.
struct SPartName
{
    const char16_t* name;
    std::uint32_t kind;
    bool number;
};

enum EDistancePart : std::uint32_t
{
    eDistance = 1,
    eMinDistance = 2,
    eDistanceUnits = 3,
    eDistanceUnitsSingle = 4,
    eDistanceUnitsMultiple = 5,
    eDistanceUnitsAuto = 6
};

constexpr SPartName kDistanceParts[] = {
    {u"Distance", eDistance, true},
    {u"MinDistance", eMinDistance, true},
    {u"DistanceUnits", eDistanceUnits, false},
    {u"DistanceUnitsSingle", eDistanceUnitsSingle, false},
    {u"DistanceUnitsMultiple", eDistanceUnitsMultiple, false},
    {u"DistanceUnitsAuto", eDistanceUnitsAuto, false},
};

enum EDurationPart : std::uint32_t
{
    eDays = 1,
    eHoursOfDay = 2,
    eMinutesOfHour = 3,
    eSecondsOfMinute = 4,
    eRoundedHoursOfDay = 5,
    eRoundedMinutesOfHour = 6,
    eTotalHours = 7,
    eTotalMinutes = 8,
    eTotalSeconds = 9,
    eRoundedTotalHours = 10,
    eRoundedTotalMinutes = 11
};

// The short names are not alike: "Minutes" and "Seconds" mean the remainder within the hour and
// the minute, while "Hours" means total hours. A span of 25 hours 10 minutes thus gives Hours 25
// and Minutes 10.
constexpr SPartName kDurationParts[] = {
    {u"Days", eDays, true},
    {u"DaysUnits", eDays, false},
    {u"HoursOfDay", eHoursOfDay, true},
    {u"HoursOfDayUnits", eHoursOfDay, false},
    {u"MinutesOfHour", eMinutesOfHour, true},
    {u"Minutes", eMinutesOfHour, true},
    {u"MinutesOfHourUnits", eMinutesOfHour, false},
    {u"SecondsOfMinute", eSecondsOfMinute, true},
    {u"Seconds", eSecondsOfMinute, true},
    {u"SecondsOfMinuteUnits", eSecondsOfMinute, false},
    {u"RoundedHoursOfDay", eRoundedHoursOfDay, true},
    {u"RoundedHoursOfDayUnits", eRoundedHoursOfDay, false},
    {u"RoundedMinutesOfHour", eRoundedMinutesOfHour, true},
    {u"RoundedMinutesOfHourUnits", eRoundedMinutesOfHour, false},
    {u"TotalHours", eTotalHours, true},
    {u"Hours", eTotalHours, true},
    {u"TotalHoursUnits", eTotalHours, false},
    {u"TotalMinutes", eTotalMinutes, true},
    {u"TotalMinutesUnits", eTotalMinutes, false},
    {u"TotalSeconds", eTotalSeconds, true},
    {u"TotalSecondsUnits", eTotalSeconds, false},
    {u"RoundedTotalHours", eRoundedTotalHours, true},
    {u"RoundedTotalHoursUnits", eRoundedTotalHours, false},
    {u"RoundedTotalMinutes", eRoundedTotalMinutes, true},
    {u"RoundedTotalMinutesUnits", eRoundedTotalMinutes, false},
};

// Matches exactly, case included, unlike the display unit names. The result points into a constant
// table, so it stays valid for good; null means no such name.
template <std::size_t N>
const SPartName* FindPart(const SPartName (&table)[N], const char16_t* name) noexcept
{
    if (name == nullptr)
        return nullptr;
    for (const SPartName& row : table)
        if (u_strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

// What the rounded parts add so that a value at a half rounds up.
constexpr double kRoundingNudge = 1.1920928955078125e-7;

// Seconds a duration may hold: whole seconds must fit 64 bits.
constexpr double kMaxDurationSeconds = 9.2e18;

// The word index (singular; plural one after) of a duration part's unit.
std::uint32_t DurationWordIndex(std::uint32_t kind)
{
    // The indexes have to agree with those the CTimeSpanFormatToken constructor fills: day 0, hour
    // 2, minute 4, second 6, with each plural one higher.
    switch (kind)
    {
    case eDays:
        return 0;
    case eHoursOfDay:
    case eRoundedHoursOfDay:
    case eTotalHours:
    case eRoundedTotalHours:
        return 2;
    case eMinutesOfHour:
    case eRoundedMinutesOfHour:
    case eTotalMinutes:
    case eRoundedTotalMinutes:
        return 4;
    case eSecondsOfMinute:
    case eTotalSeconds:
        return 6;
    default:
        ThrowNotImplemented();
    }
}

// Tells which parts may take the carry when rounded minutes reach a full hour.
bool IsHoursPart(std::uint32_t kind) noexcept
{
    return kind == eHoursOfDay || kind == eRoundedHoursOfDay || kind == eTotalHours ||
           kind == eRoundedTotalHours;
}

} // namespace

// ---------------------------------------------------------------------------------------------

CNumConstTokenImp::CNumConstTokenImp(std::uint32_t decimals,
                                     CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_decimals(decimals), m_least(LeastShown(decimals)), m_cache(std::move(cache))
{
}

CNumConstTokenImp::~CNumConstTokenImp() = default;

// Half of the last printed place: 0.5 for no decimals, 0.005 for two. A value up to this would
// show as zero.
double CNumConstTokenImp::LeastShown(std::uint32_t decimals) noexcept
{
    return 0.5 / std::pow(10.0, static_cast<double>(decimals));
}

void CNumConstTokenImp::Generate(const CLngGenerationContext*, CMyUnkPtr<CLngTokenResultI>& result)
{
    const double x = m_value;
    // Prints nothing, not "0", for a value too small to show. The test also covers zero and
    // negative values, so a minus sign has to come from CLngTokenSign. With no decimals and a
    // least value of 0.5, 0.5 is blank and 0.6 is printed.
    if (!std::isfinite(x) || m_least >= x)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    // Looked up by value and decimals together, since 1.5 prints differently with 0 and with 1
    // decimal.
    if (m_cache->FindNumberText(x, m_decimals, result))
        return;
    // Read by people: digits and separator follow the thread's locale.
    CMyString text;
    FormatFixedNumber(text, x, static_cast<std::int32_t>(m_decimals));
    MakeTextTokenResult(text.GetText(), result);
    m_cache->KeepNumberText(x, m_decimals, result);
}

CMeasureWordToken::CMeasureWordToken(CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_cache(std::move(cache))
{
}

CMeasureWordToken::~CMeasureWordToken() = default;

void CMeasureWordToken::Generate(const CLngGenerationContext* context,
                                 CMyUnkPtr<CLngTokenResultI>& result)
{
    // An unbound word is a normal state: the duration format unbinds the unit of a part that is
    // zero.
    if (!m_word)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    CMyUnkPtr<CLngTokenResultI> inner;
    m_word->Generate(context, inner);
    // The bound word can change from one Generate to the next, so the inner result is wrapped as a
    // variable one and not passed on as it is.
    m_cache->MakeVariableResult(inner, result);
}

CLngTokenSign::CLngTokenSign(CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_cache(std::move(cache))
{
}

CLngTokenSign::~CLngTokenSign() = default;

void CLngTokenSign::Generate(const CLngGenerationContext* context,
                             CMyUnkPtr<CLngTokenResultI>& result)
{
    const double* value = context != nullptr ? context->measureValue : nullptr;
    // Written as a negated pair of comparisons so that NaN, for which both are false, gives an
    // empty text just as zero does.
    if (value == nullptr || !(*value > 0.0 || *value < 0.0))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    MakeTextTokenResult(*value > 0.0 ? u"+" : u"-", result);
}

// ---------------------------------------------------------------------------------------------

CMeasureFormatBase::CMeasureFormatBase(CLngTokenFactoryI& tokens,
                                       CMyUnkPtr<CLngTokenResultCache> cache) noexcept
    : m_tokens(&tokens), m_cache(std::move(cache))
{
}

CMeasureFormatBase::~CMeasureFormatBase() = default;

// Works until Load has finished, because Load clears m_tokens; words needed later have to be
// compiled in the constructor. A missing string throws, so the returned token is never null.
CMyUnkPtr<CLngTokenI> CMeasureFormatBase::CompileString(const char16_t* id)
{
    CMyUnkPtr<CLngTokenI> token;
    if (m_tokens == nullptr || !m_tokens->HasToken(id) || !m_tokens->GetToken(id, token) || !token)
        ThrowNotImplemented();
    return token;
}

// The reference points into m_parts, so callers finish with it before adding another part, which
// may move the array's elements.
SMeasurePart& CMeasureFormatBase::AddPart(std::uint32_t kind)
{
    SMeasurePart part;
    part.kind = kind;
    const std::int32_t index = m_parts.Add(std::move(part));
    return m_parts[index];
}

// The main string is required and throws if missing. The alternative is optional: a null, empty or
// unknown id leaves m_alternative empty, and the main string then serves all values.
void CMeasureFormatBase::Load(const char16_t* mainId,
                              const char16_t* alternativeId,
                              double threshold)
{
    m_threshold = threshold;
    m_main = CompileString(mainId);
    if (alternativeId != nullptr && *alternativeId != 0 && m_tokens->HasToken(alternativeId))
        m_alternative = CompileString(alternativeId);
    m_loaded = 1;
    // Built: the factory is not needed any more.
    m_tokens = nullptr;
}

// Threshold and value have to be in the same unit. With a threshold of 50, 30 takes the
// alternative string and 50 itself takes the main one. The threshold is a parameter because a
// distance range brings its own.
void CMeasureFormatBase::GenerateExpression(const CLngGenerationContext* context,
                                            double threshold,
                                            double value,
                                            CMyUnkPtr<CLngTokenResultI>& result)
{
    EnsureImplemented(m_loaded != 0 && m_main);
    if (m_alternative && threshold > value)
        m_alternative->Generate(context, result);
    else
        m_main->Generate(context, result);
}

// ---------------------------------------------------------------------------------------------

CDistanceFormatToken::CDistanceFormatToken(CMyUnkPtr<CDirConfigFormattingI> formatting,
                                           CMyUnkPtr<CDirConfigUnitI> baseUnit,
                                           CLngTokenFactoryI& tokens,
                                           CMyUnkPtr<CLngTokenResultCache> cache)
    : CMeasureFormatBase(tokens, std::move(cache)), m_formatting(std::move(formatting)),
      m_baseUnit(std::move(baseUnit))
{
    EnsureImplemented(m_formatting && m_baseUnit);
    // Base words come first, as Generate needs them even when no unit switch is configured or no
    // range matches.
    LoadWords(*m_baseUnit);
    CMyUnkPtr<CDirConfigUnitSwitchI> unitSwitch;
    if (m_formatting->FindUnitSwitch(m_baseUnit->GetId(), unitSwitch) == 0 || !unitSwitch)
        return;
    // Loads the words of each unit a range can switch to, so a bad unit name or a missing word
    // shows up at construction and Generate finds the words it looks for.
    const std::uint32_t count = unitSwitch->GetRangeCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirConfigRangeI> range;
        unitSwitch->GetRange(static_cast<std::int32_t>(i), range);
        EnsureImplemented(static_cast<bool>(range));
        const char16_t* name = nullptr;
        std::uint32_t unitId = 0;
        if (range->GetParam(kRangeDisplayUnit, name) == 0 || !FindDisplayUnit(name, unitId))
            ThrowNotImplemented();
        // Ranges may share a display unit, and one may name the base unit, whose words are already
        // loaded.
        if (m_words.FindValue(unitId) != nullptr)
            continue;
        CMyUnkPtr<CDirConfigUnitI> unit;
        if (m_formatting->FindLengthUnit(unitId, unit) == 0 || !unit)
            ThrowNotImplemented();
        LoadWords(*unit);
    }
}

CDistanceFormatToken::~CDistanceFormatToken() = default;

// All three words are required, and they are compiled before the entry is stored, so a failure
// leaves no half-filled entry in m_words.
void CDistanceFormatToken::LoadWords(CDirConfigUnitI& unit)
{
    const char16_t* ids[3] = {};
    if (unit.GetResource(kWordSingular, ids[0]) == 0 ||
        unit.GetResource(kWordPlural, ids[1]) == 0 || unit.GetResource(kWordNeutral, ids[2]) == 0)
        ThrowUserError();
    SUnitWords words;
    words.singular = CompileString(ids[0]);
    words.plural = CompileString(ids[1]);
    words.neutral = CompileString(ids[2]);
    words.ratio = unit.GetRatio();
    m_words[unit.GetId()] = std::move(words);
}

// The value is in the base unit. The first matching range wins, and false means the caller should
// stay with the base unit and its own threshold.
bool CDistanceFormatToken::FindAutoRange(double value, SAutoRange& found)
{
    CMyUnkPtr<CDirConfigUnitSwitchI> unitSwitch;
    if (m_formatting->FindUnitSwitch(m_baseUnit->GetId(), unitSwitch) == 0 || !unitSwitch)
        return false;
    const std::uint32_t count = unitSwitch->GetRangeCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirConfigRangeI> range;
        unitSwitch->GetRange(static_cast<std::int32_t>(i), range);
        if (!range)
            continue;
        double from = 0.0;
        double to = 0.0;
        // A range includes its lower bound and excludes its upper one, and a missing bound leaves
        // that side open. With ranges 0 to 1000 and 1000 upward, 1000 falls in the second.
        if (range->GetFrom(from) != 0 && !(from <= value))
            continue;
        if (range->GetTo(to) != 0 && !(value < to))
            continue;
        // Parsed ranges are reused just while the same number format is held, because the
        // threshold is read from text. A different format empties the list first, and with none
        // held nothing is looked up or stored.
        const HeldNumberFormatKey held = CurrentHeldNumberFormat();
        if (!held.IsEmpty())
        {
            if (!(held == m_rangesFormat))
            {
                m_ranges.RemoveAll();
                m_rangesFormat = held;
            }
            // Ranges are recognised by object address. The kept entry holds the range itself along
            // with the parsed values, so the address cannot pass to another object while it is
            // listed.
            for (std::int32_t k = 0; k < m_ranges.GetSize(); ++k)
                if (m_ranges[k].range.Get() == range.Get())
                {
                    found = m_ranges[k].found;
                    return true;
                }
        }
        const char16_t* unitName = nullptr;
        const char16_t* decimals = nullptr;
        const char16_t* threshold = nullptr;
        if (range->GetParam(kRangeDisplayUnit, unitName) == 0 ||
            !FindDisplayUnit(unitName, found.unit) ||
            range->GetParam(kRangeDecimalPlaces, decimals) == 0 || decimals == nullptr ||
            range->GetParam(kRangeThreshold, threshold) == 0 || threshold == nullptr)
            ThrowNotImplemented();
        found.decimals = ReadDecimals(decimals);
        // Converted here, before the entry is kept, so a text that cannot be used does not end up
        // in m_ranges.
        found.threshold = TextToDouble(threshold);
        if (!held.IsEmpty())
            m_ranges.Add(SKeptRange{range, found});
        return true;
    }
    return false;
}

// Returns false for an unknown name and adds no part, leaving the name to the caller; the duration
// version throws instead.
bool CDistanceFormatToken::CreateToken(const char16_t* name,
                                       const CMyUnkPtr<CLngTokenNumeric>& numeric,
                                       CMyUnkPtr<CLngTokenI>& token)
{
    const SPartName* row = FindPart(kDistanceParts, name);
    if (row == nullptr)
        return false;
    SMeasurePart& part = AddPart(row->kind);
    if (row->number)
    {
        // Remembered in the part because Generate overwrites the token's decimals with a range's
        // and has to restore them for a value outside the ranges.
        part.ownDecimals = NumericDecimals(numeric);
        part.number = MakeMyUnk<CNumConstTokenImp>(part.ownDecimals, m_cache);
        token = part.number;
        return true;
    }
    part.word = MakeMyUnk<CMeasureWordToken>(m_cache);
    // Gives the fixed forms a base unit word from the start. The automatic form depends on the
    // value, so it stays unbound until BindWords runs.
    if (const SUnitWords* base = m_words.FindValue(m_baseUnit->GetId()))
    {
        if (row->kind == eDistanceUnits)
            part.word->Bind(base->neutral);
        else if (row->kind == eDistanceUnitsSingle)
            part.word->Bind(base->singular);
        else if (row->kind == eDistanceUnitsMultiple)
            part.word->Bind(base->plural);
    }
    token = part.word;
    return true;
}

// Rebinds each word on each call, since the previous value may have used another unit. Number
// parts carry no word and are skipped, which is why their kinds do not reach the default case.
void CDistanceFormatToken::BindWords(const SUnitWords& words, double x)
{
    for (std::int32_t i = 0; i < m_parts.GetSize(); ++i)
    {
        SMeasurePart& part = m_parts[i];
        if (!part.word)
            continue;
        switch (part.kind)
        {
        case eDistanceUnits:
            part.word->Bind(words.neutral);
            break;
        case eDistanceUnitsSingle:
            part.word->Bind(words.singular);
            break;
        case eDistanceUnitsMultiple:
            part.word->Bind(words.plural);
            break;
        case eDistanceUnitsAuto:
            // The value is in the displayed unit: 0.5 and 1.0 take the singular word, 1.2 the
            // plural.
            part.word->Bind(x < 1.1 ? words.singular : words.plural);
            break;
        default:
            ThrowNotImplemented();
        }
    }
}

void CDistanceFormatToken::Generate(const CLngGenerationContext* context,
                                    CMyUnkPtr<CLngTokenResultI>& result)
{
    if (context == nullptr || context->measureValue == nullptr)
        ThrowNotImplemented();
    const double v = *context->measureValue;
    if (!std::isfinite(v))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    const SUnitWords* base = m_words.FindValue(m_baseUnit->GetId());
    EnsureImplemented(base != nullptr);
    // The range is chosen by the value in the base unit. If one matches, x is computed again from
    // v and not from x, as each ratio applies to the raw measure. With ratios 1 and 0.001, 1500
    // selects its range as 1500 and is then shown as 1.5.
    double x = v * base->ratio;
    double t = m_threshold;
    const SUnitWords* words = base;
    SAutoRange range;
    const bool ranged = FindAutoRange(x, range);
    if (ranged)
    {
        words = m_words.FindValue(range.unit);
        EnsureImplemented(words != nullptr);
        x = v * words->ratio;
        // The range's threshold is compared with the converted x, so it is in the display unit,
        // whereas m_threshold is in the base unit.
        t = range.threshold;
    }
    for (std::int32_t i = 0; i < m_parts.GetSize(); ++i)
    {
        SMeasurePart& part = m_parts[i];
        if (!part.number)
            continue;
        // A value in no range prints with the parts' own decimals, not the last range's.
        part.number->SetDecimals(ranged ? range.decimals : part.ownDecimals);
        // A MinDistance part prints the threshold itself, so a string can name the limit the value
        // is compared with.
        if (part.kind == eDistance)
            part.number->SetValue(x);
        else if (part.kind == eMinDistance)
            part.number->SetValue(t);
        else
            ThrowNotImplemented();
    }
    // Likewise its words are the base unit's.
    BindWords(*words, x);
    GenerateExpression(context, t, x, result);
}

// ---------------------------------------------------------------------------------------------

CTimeSpanFormatToken::CTimeSpanFormatToken(const CMyUnkPtr<CDirConfigFormattingI>& formatting,
                                           CLngTokenFactoryI& tokens,
                                           CMyUnkPtr<CLngTokenResultCache> cache)
    : CMeasureFormatBase(tokens, std::move(cache))
{
    EnsureImplemented(static_cast<bool>(formatting));
    // Second, minute, hour and day, with the index of their singular word.
    constexpr std::uint32_t kUnits[][2] = {{0, 6}, {1, 4}, {2, 2}, {3, 0}};
    for (const auto& unitRow : kUnits)
    {
        // A time unit the configuration lacks is skipped and its two slots stay empty; a unit that
        // is present has to have both words.
        CMyUnkPtr<CDirConfigUnitI> unit;
        if (formatting->FindTimeUnit(unitRow[0], unit) == 0 || !unit)
            continue;
        const char16_t* singular = nullptr;
        const char16_t* plural = nullptr;
        if (unit->GetResource(kWordSingular, singular) == 0 ||
            unit->GetResource(kWordPlural, plural) == 0)
            ThrowUserError();
        m_words[unitRow[1]] = CompileString(singular);
        m_words[unitRow[1] + 1] = CompileString(plural);
    }
}

CTimeSpanFormatToken::~CTimeSpanFormatToken() = default;

// Word parts are left unbound here, because singular or plural is known only once Generate has a
// value.
bool CTimeSpanFormatToken::CreateToken(const char16_t* name,
                                       const CMyUnkPtr<CLngTokenNumeric>& numeric,
                                       CMyUnkPtr<CLngTokenI>& token)
{
    const SPartName* row = FindPart(kDurationParts, name);
    if (row == nullptr)
        ThrowNotImplemented();
    SMeasurePart& part = AddPart(row->kind);
    if (row->number)
    {
        part.ownDecimals = NumericDecimals(numeric);
        part.number = MakeMyUnk<CNumConstTokenImp>(part.ownDecimals, m_cache);
        token = part.number;
    }
    else
    {
        part.word = MakeMyUnk<CMeasureWordToken>(m_cache);
        token = part.word;
    }
    return true;
}

void CTimeSpanFormatToken::Generate(const CLngGenerationContext* context,
                                    CMyUnkPtr<CLngTokenResultI>& result)
{
    if (context == nullptr || context->measureValue == nullptr)
        ThrowNotImplemented();
    // The size alone is formatted, so a negative span reads like a positive one unless the string
    // also holds a sign token. The limit lies below 2 to the 63rd, which keeps the cast to 64-bit
    // seconds defined.
    const double a = std::fabs(*context->measureValue);
    if (!std::isfinite(a) || a >= kMaxDurationSeconds)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    // From whole seconds in integers: products of a / 86400 fall just below whole values.
    const auto s = static_cast<std::int64_t>(a);
    const std::int64_t hoursOfDay = s / 3600 % 24;
    const std::int64_t minutesOfHour = s / 60 % 60;
    const std::int64_t secondsOfMinute = s % 60;
    // Already a fraction of an hour, while secondFraction is still plain seconds and is divided by
    // 3600 or 60 where it is used.
    const double minuteFraction = static_cast<double>(minutesOfHour) / 60.0;
    const double secondFraction = static_cast<double>(secondsOfMinute);
    for (std::int32_t i = 0; i < m_parts.GetSize(); ++i)
    {
        SMeasurePart& part = m_parts[i];
        double value = 0.0;
        switch (part.kind)
        {
        case eDays:
            value = static_cast<double>(s / 86400);
            break;
        case eHoursOfDay:
            value = static_cast<double>(hoursOfDay);
            break;
        case eMinutesOfHour:
            value = static_cast<double>(minutesOfHour);
            break;
        case eSecondsOfMinute:
            value = static_cast<double>(secondsOfMinute);
            break;
        case eRoundedHoursOfDay:
            // At 2 hours 30 minutes this is 2.5 plus the nudge, which prints as 3 without
            // decimals.
            value = static_cast<double>(hoursOfDay) + minuteFraction + secondFraction / 3600.0 +
                    kRoundingNudge;
            break;
        case eRoundedMinutesOfHour:
            value = static_cast<double>(minutesOfHour) + secondFraction / 60.0 + kRoundingNudge;
            break;
        case eTotalHours:
            value = static_cast<double>(s / 3600);
            break;
        case eTotalMinutes:
            value = static_cast<double>(s / 60);
            break;
        case eTotalSeconds:
            // Taken from a and not from s, so a placeholder with decimals can show parts of a
            // second: 90.5 stays 90.5.
            value = a;
            break;
        case eRoundedTotalHours:
            value = static_cast<double>(s / 3600) + minuteFraction + secondFraction / 3600.0 +
                    kRoundingNudge;
            break;
        case eRoundedTotalMinutes:
            value = static_cast<double>(s / 60) + secondFraction / 60.0 + kRoundingNudge;
            break;
        default:
            ThrowNotImplemented();
        }
        if (part.word)
        {
            const std::uint32_t index = DurationWordIndex(part.kind);
            const double n = std::trunc(value);
            // Zero drops the word, matching the number token, which prints nothing for zero;
            // without Unbind the word of the previous call would remain. Total minutes of 1 take
            // index 4 and of 2 take index 5.
            if (n == 0.0)
                part.word->Unbind();
            else
                part.word->Bind(m_words[n == 1.0 ? index : index + 1]);
            continue;
        }
        // Keeps rounding from showing 60 minutes. For 1 hour 59 minutes 40 seconds the minutes
        // come to 59.67, so the hours go from 1 to 2 and the minutes become 0, which prints as
        // nothing. The hours number has to be the part directly before this one: the loop runs in
        // part order, so it already holds this call's value when 1 is added.
        if ((part.kind == eRoundedMinutesOfHour || part.kind == eRoundedTotalMinutes) &&
            value >= 59.5 && i > 0)
        {
            SMeasurePart& before = m_parts[i - 1];
            if (before.number && IsHoursPart(before.kind))
            {
                before.number->SetValue(before.number->GetValue() + 1.0);
                value = 0.0;
            }
        }
        part.number->SetValue(value);
    }
    // Compares seconds with seconds, so the threshold given to Load for a duration is in seconds
    // too. It runs last because the strings read the values and words set in the loop.
    GenerateExpression(context, m_threshold, a, result);
}
