// The agent core's settings: the setters that check and store the caller's choices, and the
// getters of the effective time attribute and language.

#include "CDirAgentCoreSupport.h"
#include "agents/AgentFailures.h"
#include "agents/CDirAgentCore.h"
#include "com/NameTables.h"
#include "config/CDirLocaleI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/ComIdentity.h"
#include "host/DirectionsSettings.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/qm/MessageCatalogue.h"

using namespace rovadel::host;
using rovadel::agents::detail::CopyText;
using rovadel::agents::detail::IsEmptyText;
using rovadel::agents::detail::SameIgnoringCase;
using rovadel::com::RunAtBoundary;

// Checks and stores the caller's settings, and reports the time attribute and language in effect.
// A setter refuses a bad value before changing its field, clears Prepared when directions must be
// prepared again, and sets Dirty so that the setting is saved and ApplyNetworkDefaults leaves it
// alone. Configured splits the language and style paths: before configuration names are kept for
// later use, afterwards they must be accepted by the configuration or generator. The two getters
// likewise ask the network or the generator when there is one, and otherwise return the stored
// text.
HRESULT CDirAgentCore::SetLengthUnits(std::int32_t units)
{
    if (!rovadel::agents::detail::IsDirectionsLengthUnit(units))
        return Fail(DIRECTIONS_E_LENGTH_UNITS, qm::IDS_INVALID_LENGTH_UNITS);
    if (units != LengthUnits)
    {
        LengthUnits = units;
        Prepared = 0;
    }
    // Set even when the units are unchanged: choosing the current value is still a choice, and
    // ApplyNetworkDefaults would otherwise replace it with the dataset's units.
    Dirty = 1;
    return S_OK;
}

HRESULT CDirAgentCore::SetOutputType(std::int32_t type)
{
    // A range test, so it relies on the output types being consecutive from tovuDOTStandard to
    // tovuDOTSummaryOnly, both included.
    if (type < tovuDOTStandard || type > tovuDOTSummaryOnly)
        return E_INVALIDARG;
    if (type != OutputType)
    {
        OutputType = type;
        Prepared = 0;
    }
    Dirty = 1;
    return S_OK;
}

HRESULT CDirAgentCore::SetTimeAttributeName(const char16_t* name)
{
    if (IsEmptyText(name))
        return Fail(DIRECTIONS_E_TIME_ATTRIBUTE, qm::IDS_TIME_ATTRIBUTE_MISSING);
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // Without InitializedData the name is stored unchecked. With it, a lookup that cannot
            // be made, for example because Context is null, counts as a missing attribute.
            if (InitializedData)
            {
                ComPtr<INetworkAttribute> attribute;
                if (FindNetworkAttribute(name, attribute.Put()) != S_OK || !attribute)
                    return Fail(DIRECTIONS_E_TIME_ATTRIBUTE, qm::IDS_TIME_ATTRIBUTE_MISSING);
            }
            // A name differing only in case keeps the stored spelling and the prepared directions:
            // "minutes" after "Minutes" changes nothing but Dirty.
            if (!SameIgnoringCase(TimeAttributeName.GetText(), name))
            {
                TimeAttributeName = name;
                Prepared = 0;
            }
            Dirty = 1;
            return S_OK;
        });
}

// Resolves the name to the closest available language and stores that language's own name, which
// can differ from the one asked for. S_FALSE means that nothing matched or that the generator
// refused the match; a failure to open the list is returned as it is.
HRESULT CDirAgentCore::StoreLanguage(const char16_t* name)
{
    // The list is opened on first use and kept in Languages for later calls.
    if (!Languages)
    {
        const HRESULT hr = OpenDirectionsLanguages(Languages);
        if (FAILED(hr))
            return hr;
    }
    const char16_t* found = FindClosestLanguage(Languages, name);
    if (found == nullptr)
        return S_FALSE;
    // The list owns the name; the copy outlives a list opened again.
    const CMyString matched(found);
    // The generator is switched before Language is assigned, so a refusal leaves the stored
    // language as it was. Before configuration there is only the name to store.
    if (Configured != 0 && FAILED(ApplyLanguageToGenerator(matched.GetText())))
        return S_FALSE;
    Language = matched;
    Prepared = 0;
    Dirty = 1;
    return S_OK;
}

HRESULT CDirAgentCore::SetLanguage(const char16_t* name)
{
    if (IsEmptyText(name))
        return E_INVALIDARG;
    // Compares with the stored, already matched name. A different name that resolves to the same
    // language still goes through StoreLanguage and clears Prepared.
    if (SameIgnoringCase(Language.GetText(), name))
        return S_OK;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            const HRESULT hr = StoreLanguage(name);
            // S_FALSE would look like success to a caller testing with SUCCEEDED, so it becomes a
            // failure with a message.
            return hr == S_FALSE ? Fail(DIRECTIONS_E_LANGUAGE_NOT_FOUND, qm::IDS_LANGUAGE_NOT_FOUND)
                                 : hr;
        });
}

HRESULT CDirAgentCore::SetStyleName(const char16_t* name)
{
    if (IsEmptyText(name))
        return E_INVALIDARG;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            if (Configured == 0)
            {
                // Checked when the configuration is known (ApplyDirectionsLanguage).
                StyleName = name;
            }
            else if (SameIgnoringCase(StyleName.GetText(), name))
                return S_OK;
            else if (MatchConfiguredStyle(name) != S_OK)
                return Fail(DIRECTIONS_E_STYLE_NOT_FOUND, qm::IDS_STYLE_NOT_FOUND);
            Prepared = 0;
            // The style is persisted like every other setting: a change alone must make the
            // agent dirty, or the host would not save it.
            Dirty = 1;
            return S_OK;
        });
}

HRESULT CDirAgentCore::SetOutputSpatialReference(ISpatialReference* reference)
{
    // Setting the same object again keeps the prepared directions. Null is not refused: it removes
    // a stored reference.
    if (IsSameComObject(reference, OutputSpatialReference.Get()))
        return S_OK;
    OutputSpatialReference = reference;
    Prepared = 0;
    // Persisted too: a new reference alone must make the agent dirty.
    Dirty = 1;
    return S_OK;
}

// S_OK does not promise a name: the result stays null when the dataset cannot be had, no default
// is set, or the attribute is not found. The caller owns a returned BSTR.
HRESULT CDirAgentCore::GetTimeAttributeName(BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // Without a network to ask, the stored name is the effective one.
            if (!InitializedData || !Context || InitializedData->IsInitialized() == 0)
                return TimeAttributeName.IsEmpty() ? S_OK
                                                   : CopyText(TimeAttributeName.GetText(), name);
            ComPtr<INetworkDataset> dataset;
            if (FAILED(InitializedData->GetNetworkDataset(dataset.Put())) || !dataset)
                return S_OK;
            CMyString wanted = TimeAttributeName;
            // With no stored name the dataset's default time attribute is used. Only here does a
            // missing directions object matter, and it is reported as an invalid network
            // configuration.
            if (wanted.IsEmpty())
            {
                ComPtr<INetworkDirections> directions;
                if (FAILED(dataset->get_Directions(directions.Put())) || !directions)
                    return Fail(DIRECTIONS_E_INVALID_NETWORK_CONFIG,
                                qm::IDS_INVALID_NETWORK_CONFIG);
                rovadel::com::BstrOwner text;
                if (FAILED(directions->get_TimeAttributeName(text.Put())) || text.IsEmpty())
                    return S_OK;
                wanted = text.Text();
            }
            ComPtr<INetworkAttribute> attribute;
            rovadel::com::BstrOwner own;
            // The attribute's own name is returned rather than the stored text, so its spelling is
            // the dataset's. Detach hands the string to the caller instead of freeing it at the
            // end of the scope.
            if (FindNetworkAttribute(wanted.GetText(), attribute.Put()) == S_OK && attribute &&
                SUCCEEDED(attribute->get_Name(own.Put())))
                *name = own.Detach();
            return S_OK;
        });
}

HRESULT CDirAgentCore::GetLanguage(BSTR* name)
{
    if (name == nullptr)
        return E_POINTER;
    *name = nullptr;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // The stored name is all there is before configuration. Afterwards the generator's
            // locale is asked, so Generator must be set whenever Configured is not zero.
            if (Configured == 0)
                return CopyText(Language.GetText(), name);
            CMyUnkPtr<CDirLocaleI> locale;
            if (!Generator->GetLocale(locale) || !locale)
                return E_FAIL;
            CMyString full;
            locale->GetFullName(full);
            return CopyText(full.GetText(), name);
        });
}
