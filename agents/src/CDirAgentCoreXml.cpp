// The agent core's settings in XML: written from document version 5 on, read back key by key.

#include "CDirAgentCoreSupport.h"
#include "agents/CDirAgentCore.h"
#include "com/NameTables.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/qm/MessageCatalogue.h"
#include "platform/qm/XmlSerialize.h"

#include <optional>
#include <string>

using namespace rovadel::host;
using rovadel::agents::detail::SameIgnoringCase;
using rovadel::com::BstrOwner;
using rovadel::com::RunAtBoundary;

namespace
{
// Saves the agent's settings as named XML elements and restores them. WriteXML writes the fields
// directly, with units and output type as names, and skips documents older than version 5. ReadXML
// works in two passes: ReadSettings collects the present keys into SReadSettings, then the values
// are applied, most of them through the agent's setters. Absent keys leave their fields alone, and
// a value that is refused does not fail the read. The compact form leaves out the two display
// flags in both directions, so both sides must be given the same choice.
constexpr char16_t kLengthUnits[] = u"LengthUnits";
constexpr char16_t kTimeAttributeName[] = u"TimeAttributeName";
constexpr char16_t kLanguage[] = u"Language";
constexpr char16_t kOutputType[] = u"OutputType";
constexpr char16_t kStyleName[] = u"StyleName";
constexpr char16_t kOutputSpatialReference[] = u"OutputSpatialReference";
constexpr char16_t kDisplayTime[] = u"DisplayTime";
constexpr char16_t kAutoShowDirections[] = u"AutoShowDirections";

// The values of the keys a document holds, read before any is applied.
struct SReadSettings
{
    // An empty optional means that the key is absent, which differs from a key with empty text: an
    // empty language, for instance, can bring back the default, while an absent one changes
    // nothing.
    std::optional<std::u16string> lengthUnits;
    std::optional<std::u16string> timeAttributeName;
    std::optional<std::u16string> language;
    std::optional<std::u16string> outputType;
    std::optional<std::u16string> styleName;
    // Has three states: no key, a key with a reference, and a key holding a null pointer. The last
    // one clears the agent's reference when applied.
    std::optional<ComPtr<ISpatialReference>> outputSpatialReference;
    std::optional<VARIANT_BOOL> displayTime;
    std::optional<VARIANT_BOOL> autoShowDirections;
};

// The index of the key's element: S_OK, S_FALSE when the document has none, or the failure.
HRESULT FindKey(IXMLSerializeData& data, const char16_t* key, std::int32_t* index)
{
    const BstrOwner name(key);
    *index = -1;
    const HRESULT hr = data.Find(name, index);
    // Success with the index still at -1 is treated as not found, so callers that see S_OK can use
    // the index.
    return hr == S_OK && *index < 0 ? S_FALSE : hr;
}

HRESULT ReadText(IXMLSerializeData& data, const char16_t* key, std::optional<std::u16string>& out)
{
    std::int32_t index = -1;
    HRESULT hr = FindKey(data, key, &index);
    // An absent key is no error: out stays empty and the caller goes on to the next key. Only a
    // real failure is passed up.
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;
    BstrOwner text;
    if (FAILED(hr = data.GetString(index, text.Put())))
        return hr;
    out = std::u16string(text.Text());
    return S_OK;
}

HRESULT ReadFlag(IXMLSerializeData& data, const char16_t* key, std::optional<VARIANT_BOOL>& out)
{
    std::int32_t index = -1;
    HRESULT hr = FindKey(data, key, &index);
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;
    VARIANT_BOOL value = VARIANT_FALSE;
    if (FAILED(hr = data.GetBoolean(index, &value)))
        return hr;
    out = value;
    return S_OK;
}

// Differs from the text and flag readers in that an object of the wrong type is accepted as null,
// while a failing GetObject still stops the read.
HRESULT ReadReference(IXMLSerializeData& data, std::optional<ComPtr<ISpatialReference>>& out)
{
    std::int32_t index = -1;
    HRESULT hr = FindKey(data, kOutputSpatialReference, &index);
    if (hr != S_OK)
        return FAILED(hr) ? hr : S_OK;
    const BstrOwner ns(c_xml_ns_tovu);
    const BstrOwner type(u"SpatialReference");
    ComPtr<IUnknown> object;
    if (FAILED(hr = data.GetObject(index, ns, type, object.Put())))
        return hr;
    // An object that is no spatial reference stands for none.
    ComPtr<ISpatialReference> reference;
    if (object && FAILED(object.As(reference)))
        reference.Reset();
    out = std::move(reference);
    return S_OK;
}

// Every present key, or the first failing read.
HRESULT ReadSettings(IXMLSerializeData& data, bool compact, SReadSettings& read)
{
    HRESULT hr = S_OK;
    // The chain stops at the first failure with hr holding its code. The caller then drops the
    // partly filled result.
    if (FAILED(hr = ReadText(data, kLengthUnits, read.lengthUnits)) ||
        FAILED(hr = ReadText(data, kTimeAttributeName, read.timeAttributeName)) ||
        FAILED(hr = ReadText(data, kLanguage, read.language)) ||
        FAILED(hr = ReadText(data, kOutputType, read.outputType)) ||
        FAILED(hr = ReadText(data, kStyleName, read.styleName)) ||
        FAILED(hr = ReadReference(data, read.outputSpatialReference)))
        return hr;
    // In a compact document the flags are not even looked for, so their optionals stay empty and
    // ReadXML keeps the agent's current values.
    if (!compact && (FAILED(hr = ReadFlag(data, kDisplayTime, read.displayTime)) ||
                     FAILED(hr = ReadFlag(data, kAutoShowDirections, read.autoShowDirections))))
        return hr;
    return S_OK;
}

HRESULT AddText(IXMLSerializeData& data, const char16_t* key, const char16_t* text)
{
    const BstrOwner name(key);
    // Null text is written as an empty string, so the element is present even when a name lookup
    // gives no name.
    const BstrOwner value(text != nullptr ? text : u"");
    return data.AddString(name, value);
}

HRESULT AddFlag(IXMLSerializeData& data, const char16_t* key, bool value)
{
    const BstrOwner name(key);
    return data.AddBoolean(name, value ? VARIANT_TRUE : VARIANT_FALSE);
}
} // namespace

// The first failing call ends the writing, and elements added before it are not taken back here.
HRESULT CDirAgentCore::WriteXML(IXMLSerializeData* data, bool compact)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            BstrOwner ns;
            HRESULT hr = XmlNamespaceUtil::GetDocumentNamespace(data, ns.Put());
            if (FAILED(hr))
                return hr;
            // An older document gets neither a type name nor settings, and the call still
            // succeeds.
            if (XmlNamespaceUtil::MapNamespaceToVersion(ns.Get()) < tovuKovalaVersion5)
                return S_OK;
            const BstrOwner type(compact ? u"RVCompactStreetDirectionsAgent"
                                         : u"RVStreetDirectionsAgent");
            // Units and output type go out as names, which ReadXML turns back into numbers.
            // Language is the stored name, not the full name that GetLanguage takes from the
            // generator.
            if (FAILED(hr = data->put_TypeName(type)) ||
                FAILED(hr = data->put_TypeNamespaceURI(ns)) ||
                FAILED(hr = AddText(*data, kLengthUnits, rovadel::com::UnitName(LengthUnits))) ||
                FAILED(hr = AddText(*data, kTimeAttributeName, TimeAttributeName.GetText())) ||
                FAILED(hr = AddText(*data, kLanguage, Language.GetText())) ||
                FAILED(hr =
                           AddText(*data, kOutputType, rovadel::com::OutputTypeName(OutputType))) ||
                FAILED(hr = AddText(*data, kStyleName, StyleName.GetText())))
                return hr;
            // With no reference the key is left out rather than written as null, so reading such a
            // document keeps the reference the reading agent already has.
            if (OutputSpatialReference)
            {
                const BstrOwner name(kOutputSpatialReference);
                if (FAILED(hr = data->AddObject(name, OutputSpatialReference.Get())))
                    return hr;
            }
            if (!compact && (FAILED(hr = AddFlag(*data, kDisplayTime, DisplayTime)) ||
                             FAILED(hr = AddFlag(*data, kAutoShowDirections, AutoShowDirections))))
                return hr;
            return S_OK;
        });
}

// Fails only when a key cannot be read or an exception reaches the boundary. Values that are
// refused while being applied are replaced by a default or leave the current setting in place.
HRESULT CDirAgentCore::ReadXML(IXMLSerializeData* data, bool compact)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]() -> HRESULT
        {
            // A document whose later key cannot be read must not leave the settings half
            // applied: every key is read before the first is applied.
            SReadSettings read;
            const HRESULT hr = ReadSettings(*data, compact, read);
            if (FAILED(hr))
                return hr;

            if (read.lengthUnits)
            {
                const std::int32_t units = rovadel::com::UnitFromName(read.lengthUnits->c_str());
                // Two kinds of bad value end in the same message: a name that is no unit at all,
                // and a known unit that SetLengthUnits refuses because directions cannot be given
                // in it.
                if (units == rovadel::com::kNameNotFound || FAILED(SetLengthUnits(units)))
                    RecordMessage(qm::IDS_INVALID_LENGTH_UNITS);
            }
            if (read.timeAttributeName)
            {
                // Stored directly, since SetTimeAttributeName would refuse an empty name or one
                // missing from the current network. ApplyNetworkDefaults later clears a name that
                // the dataset does not have.
                TimeAttributeName = read.timeAttributeName->c_str();
                Prepared = 0;
                Dirty = 1;
            }
            // The name already in use is skipped, which keeps the prepared directions.
            if (read.language && !SameIgnoringCase(read.language->c_str(), Language.GetText()))
            {
                const HRESULT applied =
                    read.language->empty() ? S_FALSE : SetLanguage(read.language->c_str());
                // An empty or refused language falls back to the default only once configured.
                // Before that, Language simply keeps its value, because StoreLanguage assigns it
                // last.
                if (applied != S_OK && Configured != 0)
                    SetLanguage(DefaultLanguage.GetText());
            }
            // The result is ignored on purpose of the flow: a number outside the range is refused
            // by SetOutputType, and the current type stays.
            if (read.outputType)
                SetOutputType(rovadel::com::OutputTypeFromName(read.outputType->c_str()));
            if (read.styleName)
            {
                const HRESULT applied =
                    read.styleName->empty() ? S_FALSE : SetStyleName(read.styleName->c_str());
                // Before configuration SetStyleName accepts whatever text is not empty, so only an
                // empty name gets here unapplied, and StyleName is then left as it was.
                if (applied != S_OK && Configured != 0)
                    SetStyleName(DefaultStyle.GetText());
            }
            // The outer test asks whether the key was present; the pointer inside may be null, and
            // passing it on removes the agent's reference.
            if (read.outputSpatialReference)
                SetOutputSpatialReference(read.outputSpatialReference->Get());
            if (read.displayTime)
            {
                const bool display = *read.displayTime != VARIANT_FALSE;
                // Prepared is cleared only by a real change, but Dirty is set below whenever the
                // key is present, so ApplyNetworkDefaults does not replace the value read.
                if (display != DisplayTime)
                {
                    DisplayTime = display;
                    Prepared = 0;
                }
                Dirty = 1;
            }
            // Compared with VARIANT_FALSE rather than VARIANT_TRUE, so a nonzero value other than
            // -1 also counts as true.
            if (read.autoShowDirections)
                AutoShowDirections = *read.autoShowDirections != VARIANT_FALSE;
            return S_OK;
        });
}
