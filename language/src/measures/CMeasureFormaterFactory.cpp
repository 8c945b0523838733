/*
 * Turns format definitions from the configuration into distance and duration format tokens and
 * keeps each with the key it was built from. A definition is reduced to a main string id, an
 * alternative id and a threshold; FindFormat looks a format up by these three, and the two create
 * methods build, load and append one. The create methods do not look for an equal entry, so a
 * caller that wants one format per key calls FindFormat first.
 */
#include "language/CMeasureFormaterFactory.h"

#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigTokenI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "language/CLngTokenFactoryI.h"
#include "measures/CMeasureFormatTokens.h"

#include <stdexcept>
#include <unicode/ustring.h>

namespace
{

[[noreturn]] void ThrowBadFormat() { throw std::runtime_error("Bad format"); }

// What identifies a format within its list. The ids are borrowed pointers that GetResource sets,
// so a key is used only while its definition is held.
struct SFormatKey
{
    const char16_t* mainId = u"";
    const char16_t* alternativeId = u"";
    double threshold = 0.0;
};

// The key of a format definition; "Bad format" when it is none.
SFormatKey ReadFormatKey(const CMyUnkPtr<CDirConfigTokenI>& definition)
{
    EnsureImplemented(static_cast<bool>(definition));
    SFormatKey key;
    if (definition->GetResource(kMeasureResourceStandard, key.mainId) == 0 || key.mainId == nullptr)
        ThrowBadFormat();
    // The alternative is optional, but once there is one its threshold is required. Without one, a
    // threshold in the definition is not read and stays 0, and a null id becomes "" again, so the
    // Compare calls in FindFormat get a string and equal formats get equal keys.
    if (definition->GetResource(kMeasureResourceBelowThreshold, key.alternativeId) != 0 &&
        key.alternativeId != nullptr)
    {
        const char16_t* threshold = nullptr;
        if (definition->GetParam(kMeasureParamThreshold, threshold) == 0 || threshold == nullptr)
            ThrowBadFormat();
        key.threshold = TextToDouble(threshold);
    }
    else
        key.alternativeId = u"";
    return key;
}

// While the format's texts compile its parts are the measure tokens; the previous ones come back
// whatever happens.
class CInstalledFormat
{
  public:
    CInstalledFormat(CMeasureFactoryStateI& state, const CMyUnkPtr<CMeasureTokenFactoryI>& format)
        : m_state(state)
    {
        m_state.SetMeasureTokenFactory(format);
    }
    // A copy would reset the state a second time when it is destroyed.
    CInstalledFormat(const CInstalledFormat&) = delete;
    CInstalledFormat& operator=(const CInstalledFormat&) = delete;
    ~CInstalledFormat() { m_state.ResetMeasureTokenFactory(); }

  private:
    CMeasureFactoryStateI& m_state;
};

} // namespace

CMeasureFormaterFactory::CMeasureFormaterFactory(CMyUnkPtr<CDirConfigFormattingI> formatting,
                                                 CMyUnkPtr<CDirConfigUnitI> lengthUnit) noexcept
    : m_formatting(std::move(formatting)), m_lengthUnit(std::move(lengthUnit))
{
}

CMeasureFormaterFactory::~CMeasureFormaterFactory() = default;

// Throws for a malformed definition as the create methods do; false means only that no format has
// this key yet, and then format is left as it was.
bool CMeasureFormaterFactory::FindFormat(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                         EMeasureFormatList list,
                                         CMyUnkPtr<CLngTokenI>& format)
{
    const SFormatKey key = ReadFormatKey(definition);
    // The lists are separate because the same ids and threshold can name both a distance and a
    // duration format, which are different token classes.
    const CMyArray<SFormatEntry>& formats =
        list == eMFLDistance ? m_distanceFormats : m_durationFormats;
    for (std::int32_t i = 0; i < formats.GetSize(); ++i)
    {
        const SFormatEntry& entry = formats[i];
        // The thresholds are compared exactly, so 0.1 and 0.25 are two formats even when the ids
        // agree.
        if (entry.alternativeId.Compare(key.alternativeId) == 0 &&
            entry.mainId.Compare(key.mainId) == 0 && entry.threshold == key.threshold)
        {
            format = entry.format;
            return true;
        }
    }
    return false;
}

void CMeasureFormaterFactory::CreateDistanceFormat(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                                   CLngTokenFactoryI& tokens,
                                                   CMeasureFactoryStateI& state,
                                                   const CMyUnkPtr<CLngTokenResultCache>& cache)
{
    const SFormatKey key = ReadFormatKey(definition);
    CMyUnkPtr<CDistanceFormatToken> format =
        MakeMyUnk<CDistanceFormatToken>(m_formatting, m_lengthUnit, tokens, cache);
    {
        // The block ends the installation right after Load, also when Load throws, so texts
        // compiled later do not pick up this format's parts.
        const CInstalledFormat installed(state, format);
        format->Load(key.mainId, key.alternativeId, key.threshold);
    }
    // The entry is made only after Load has succeeded, so a text that does not compile leaves no
    // half-built format for FindFormat to return.
    SFormatEntry entry;
    entry.alternativeId = key.alternativeId;
    entry.mainId = key.mainId;
    entry.threshold = key.threshold;
    entry.format = format;
    m_distanceFormats.Add(std::move(entry));
}

// Follows the same steps as CreateDistanceFormat, but the format needs no base unit and goes into
// the duration list.
void CMeasureFormaterFactory::CreateTimeSpanFormat(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                                   CLngTokenFactoryI& tokens,
                                                   CMeasureFactoryStateI& state,
                                                   const CMyUnkPtr<CLngTokenResultCache>& cache)
{
    const SFormatKey key = ReadFormatKey(definition);
    CMyUnkPtr<CTimeSpanFormatToken> format =
        MakeMyUnk<CTimeSpanFormatToken>(m_formatting, tokens, cache);
    {
        const CInstalledFormat installed(state, format);
        format->Load(key.mainId, key.alternativeId, key.threshold);
    }
    SFormatEntry entry;
    entry.alternativeId = key.alternativeId;
    entry.mainId = key.mainId;
    entry.threshold = key.threshold;
    entry.format = format;
    m_durationFormats.Add(std::move(entry));
}

void CreateMeasureFormaterFactory(const CMyUnkPtr<CDirConfigFormattingI>& formatting,
                                  std::uint32_t lengthUnitId,
                                  CMyUnkPtr<CMeasureFormaterFactory>& factory)
{
    Ensure(static_cast<bool>(formatting));
    CMyUnkPtr<CDirConfigUnitI> unit;
    // The unit is resolved once here; an id without a length unit fails before factory is
    // assigned.
    Ensure(formatting->FindLengthUnit(lengthUnitId, unit) != 0 && unit);
    factory = MakeMyUnk<CMeasureFormaterFactory>(formatting, std::move(unit));
}
