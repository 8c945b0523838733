/*
 * Supplies in-memory configuration objects, filled through chained setters and read through the
 * same interfaces as real configuration. FakeLanguage holds strings and lookup maps; FakeStyle
 * holds token definitions, a network section and an optional formatting section; a token
 * definition in turn holds its sectors and cases. Getters that can miss answer 1 or 0 and hand the
 * result out through a parameter. Objects are created with MakeMyUnk, and text pointers stay valid
 * only while the owning object lives and that text is not replaced.
 */
#pragma once

// Stand-ins for the configuration nodes the token factory reads: a language's strings and lookup
// mappings, a style with its token definitions and a network section with a road-name setup.
// Header-only and without GoogleTest, so that the fuzz targets can use them too.
//
//   CMyUnkPtr<FakeLanguage> language = MakeMyUnk<FakeLanguage>();
//   language->SetString(u"street", u"{on } NAME");
//   language->AddMapping(u"Abbr").Add(u"Street", u"St").SetDefault(u"@k");
//   CMyUnkPtr<FakeStyle> style = MakeMyUnk<FakeStyle>();
//   style->AddToken(u"Fork", eTTSelect, eTFTForkSide).SetResource(0, u"fork.left");

#include "config/CDirConfigFormattingI.h"
#include "config/CDirConfigI.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirConfigResourceI.h"
#include "config/CDirConfigTokenI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnkWrap.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rovadel::test
{

// Letter case folded for ASCII, as the lookup keys of the tests need.
inline bool EqualIgnoringAsciiCase(const char16_t* a, const char16_t* b)
{
    // Only A to Z are folded, by adding 32: "STREET" matches "street", while accented capitals do
    // not match their small letters.
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (fold(*a) != fold(*b))
            return false;
    // The loop stops at the first terminator, so the texts are equal only if both end there; "St"
    // and "Street" differ.
    return *a == *b;
}

// Key and value pairs in the order added, with an optional default. A reader calls FindKey for an
// index and passes that index to GetValue; falling back to the default is left to the reader.
class FakeLookupMap : public CDirConfigMapI
{
  public:
    FakeLookupMap& Add(std::u16string key, std::u16string value)
    {
        // Repeated keys are kept, but FindKey answers the first, so a later value for the same key
        // is reached only by index.
        m_pairs.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    FakeLookupMap& SetDefault(std::u16string value)
    {
        m_default = std::move(value);
        return *this;
    }

    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_pairs.size()); }
    const char16_t* GetValue(std::int32_t index) override
    {
        // An index out of range gives an empty text, never a null pointer.
        if (index < 0 || static_cast<std::size_t>(index) >= m_pairs.size())
            return u"";
        return m_pairs[static_cast<std::size_t>(index)].second.c_str();
    }
    std::uint32_t FindKey(const char16_t* key, std::uint32_t& index) override
    {
        // A null key is looked up as an empty one. On a miss the index keeps its old value, so the
        // caller must test the answer.
        for (std::size_t i = 0; i < m_pairs.size(); ++i)
            if (EqualIgnoringAsciiCase(m_pairs[i].first.c_str(), key != nullptr ? key : u""))
            {
                index = static_cast<std::uint32_t>(i);
                return 1;
            }
        return 0;
    }
    std::uint32_t GetDefaultValue(const char16_t*& value) override
    {
        // The optional tells a default set to an empty text, which answers 1, from no default,
        // which answers 0; the text is empty in both cases.
        value = m_default ? m_default->c_str() : u"";
        return m_default ? 1u : 0u;
    }
    // Left pure, so the class cannot be created directly; the object that MakeMyUnk makes supplies
    // it. FakeLanguage needs it to build a reference to the interface.
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    std::vector<std::pair<std::u16string, std::u16string>> m_pairs;
    std::optional<std::u16string> m_default;
};

// The strings and lookup maps of one language, each found by its id. Ids must match exactly,
// including letter case, unlike the keys inside a FakeLookupMap.
class FakeLanguage : public CDirConfigResourceI
{
  public:
    FakeLanguage& SetString(const std::u16string& id, std::u16string text)
    {
        m_strings[id] = std::move(text);
        return *this;
    }
    // The mapping of id, made empty when there is none yet.
    FakeLookupMap& AddMapping(const std::u16string& id)
    {
        // A second call with the same id returns the same map, so pairs can be added in several
        // steps.
        CMyUnkPtr<FakeLookupMap>& map = m_maps[id];
        if (!map)
            map = MakeMyUnk<FakeLookupMap>();
        return *map;
    }

    const char16_t* GetId() override { return u"en"; }
    const char16_t* GetDescription() override { return u""; }
    std::uint32_t IsDefault() override { return 1; }
    std::uint32_t GetString(const char16_t* id, const char16_t*& text) override
    {
        // The map builds a string from the id for the search, which a null pointer would break, so
        // null is looked up as the empty id.
        const auto found = m_strings.find(id != nullptr ? id : u"");
        text = found != m_strings.end() ? found->second.c_str() : u"";
        return found != m_strings.end() ? 1u : 0u;
    }
    std::uint32_t GetLookupMapping(const char16_t* id, CMyUnkPtr<CDirConfigMapI>& map) override
    {
        const auto found = m_maps.find(id != nullptr ? id : u"");
        if (found == m_maps.end())
        {
            map.Release();
            return 0;
        }
        // The interface reference is built from the object's GetUnknown together with its
        // interface pointer. The same pattern returns wherever a stored fake is handed out this
        // way.
        map = CMyUnkPtr<CDirConfigMapI>(found->second->GetUnknown(), found->second.Get());
        return 1;
    }

  private:
    std::map<std::u16string, std::u16string> m_strings;
    std::map<std::u16string, CMyUnkPtr<FakeLookupMap>> m_maps;
};

// A sector or a case: its span type and bounds (sectors), value (cases), string and maneuver
// type.
class FakeSector : public CDirConfigSectorI, public CDirConfigCaseI
{
  public:
    // One constructor serves both roles: a sector passes 0 as value, a case passes 0 for both
    // bounds. The fields that a role does not use still answer through their getters.
    FakeSector(std::uint32_t span,
               double from,
               double to,
               std::uint32_t value,
               std::u16string resource,
               std::optional<std::uint32_t> maneuverType)
        : m_span(span), m_from(from), m_to(to), m_value(value), m_resource(std::move(resource)),
          m_type(maneuverType)
    {
    }

    std::uint32_t GetSpanType() override { return m_span; }
    double GetFrom() override { return m_from; }
    double GetTo() override { return m_to; }
    std::uint32_t GetValue() override { return m_value; }
    std::uint32_t GetManeuverType(std::uint32_t& maneuverType) override
    {
        // Without a maneuver type the output is left untouched, so a caller can preset its own
        // value.
        if (!m_type)
            return 0;
        maneuverType = *m_type;
        return 1;
    }
    const char16_t* GetResource() override { return m_resource.c_str(); }
    // Declared again so that this class, which has two interface bases, has one GetUnknown of its
    // own for the Hand helpers to call.
    CMyUnknownI* GetUnknown() override = 0;

  private:
    std::uint32_t m_span;
    double m_from;
    double m_to;
    std::uint32_t m_value;
    std::u16string m_resource;
    std::optional<std::uint32_t> m_type;
};

// The sectors of a definition: range sectors in the order added, a None and an Any sector.
class FakeSectors : public CDirConfigSectorsI
{
  public:
    // The span type decides where a sector goes. Ranges pile up, while a second None or Any sector
    // replaces the one before. The reference must not be empty, as its span type is read at once.
    void Add(CMyUnkPtr<FakeSector> sector)
    {
        if (sector->GetSpanType() == eSSTNone)
            m_none = std::move(sector);
        else if (sector->GetSpanType() == eSSTOther)
            m_any = std::move(sector);
        else
            m_ranges.push_back(std::move(sector));
    }

    std::uint32_t GetNoneSector(CMyUnkPtr<CDirConfigSectorI>& sector) override
    {
        return Hand(m_none, sector);
    }
    std::uint32_t GetAnySector(CMyUnkPtr<CDirConfigSectorI>& sector) override
    {
        return Hand(m_any, sector);
    }
    std::uint32_t FindSector(double value, std::uint32_t& index) override
    {
        // Both bounds belong to the range and the first match wins: with 0 to 45 and 45 to 90, the
        // value 45 gives index 0. A range whose from is above its to matches nothing, so a span
        // across a wrap-around has to be added as two ranges.
        for (std::size_t i = 0; i < m_ranges.size(); ++i)
            if (m_ranges[i]->GetFrom() <= value && value <= m_ranges[i]->GetTo())
            {
                index = static_cast<std::uint32_t>(i);
                return 1;
            }
        return 0;
    }
    // Counts the range sectors only. The None and Any sectors have no index and are reached
    // through their own getters.
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_ranges.size()); }
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigSectorI>& sector) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_ranges.size())
            sector.Release();
        else
            Hand(m_ranges[static_cast<std::size_t>(index)], sector);
    }
    CMyUnknownI* GetUnknown() override = 0;

  private:
    // Hands out a stored sector, or clears the output and answers 0 when the slot is empty, as it
    // is for a None or Any sector that was never set.
    static std::uint32_t Hand(const CMyUnkPtr<FakeSector>& from, CMyUnkPtr<CDirConfigSectorI>& to)
    {
        if (!from)
        {
            to.Release();
            return 0;
        }
        to = CMyUnkPtr<CDirConfigSectorI>(from->GetUnknown(), from.Get());
        return 1;
    }

    std::vector<CMyUnkPtr<FakeSector>> m_ranges;
    CMyUnkPtr<FakeSector> m_none;
    CMyUnkPtr<FakeSector> m_any;
};

// The cases of a definition in the order added; FindCase answers the first of a value.
class FakeSwitch : public CDirConfigSwitchI
{
  public:
    // The reference must not be empty, because FindCase reads the value of the entries without a
    // test.
    void Add(CMyUnkPtr<FakeSector> item) { m_cases.push_back(std::move(item)); }

    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_cases.size()); }
    void GetItem(std::int32_t index, CMyUnkPtr<CDirConfigCaseI>& item) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_cases.size())
            item.Release();
        else
            Hand(m_cases[static_cast<std::size_t>(index)], item);
    }
    std::uint32_t FindCase(std::uint32_t value, CMyUnkPtr<CDirConfigCaseI>& item) override
    {
        // Cases are compared in the order added, so a second case with the same value is reached
        // only through GetItem.
        for (const CMyUnkPtr<FakeSector>& entry : m_cases)
            if (entry->GetValue() == value)
            {
                Hand(entry, item);
                return 1;
            }
        item.Release();
        return 0;
    }
    CMyUnknownI* GetUnknown() override = 0;

  private:
    // Has no test for an empty reference, unlike the helper in FakeSectors; it relies on Add
    // having been given real objects.
    static void Hand(const CMyUnkPtr<FakeSector>& from, CMyUnkPtr<CDirConfigCaseI>& to)
    {
        to = CMyUnkPtr<CDirConfigCaseI>(from->GetUnknown(), from.Get());
    }

    std::vector<CMyUnkPtr<FakeSector>> m_cases;
};

// One token definition, built by chained setters. Sectors and switch do not exist until the first
// sector or case is added, and until then GetSectors and GetSwitch answer 0. The type passed in is
// only reported, so a test must itself choose sectors or cases that suit it.
class FakeTokenDefinition : public CDirConfigTokenI
{
  public:
    FakeTokenDefinition(std::u16string id, std::uint32_t type, std::uint32_t feed)
        : m_id(std::move(id)), m_type(type), m_feed(feed)
    {
    }
    FakeTokenDefinition& SetResource(std::uint32_t key, std::u16string stringId)
    {
        m_resources[key] = std::move(stringId);
        return *this;
    }
    FakeTokenDefinition& SetParam(std::uint32_t id, std::u16string value)
    {
        m_params[id] = std::move(value);
        return *this;
    }
    // A range sector [from, to] (a sector token then has sectors).
    FakeTokenDefinition& AddSector(double from,
                                   double to,
                                   std::u16string stringId,
                                   std::optional<std::uint32_t> maneuverType = std::nullopt)
    {
        return AddSpan(eSSTRange, from, to, std::move(stringId), maneuverType);
    }
    FakeTokenDefinition& SetNoneSector(std::u16string stringId,
                                       std::optional<std::uint32_t> maneuverType = std::nullopt)
    {
        // The zero bounds are fillers: FakeSectors files this sector apart from the ranges, so
        // FindSector never compares them.
        return AddSpan(eSSTNone, 0.0, 0.0, std::move(stringId), maneuverType);
    }
    FakeTokenDefinition& SetAnySector(std::u16string stringId,
                                      std::optional<std::uint32_t> maneuverType = std::nullopt)
    {
        return AddSpan(eSSTOther, 0.0, 0.0, std::move(stringId), maneuverType);
    }
    // A case (a select token then has a switch).
    FakeTokenDefinition& AddCase(std::uint32_t value,
                                 std::u16string stringId,
                                 std::optional<std::uint32_t> maneuverType = std::nullopt)
    {
        // The switch is made with the first case, so its mere presence tells a reader that the
        // token has cases.
        if (!m_switch)
            m_switch = MakeMyUnk<FakeSwitch>();
        // Span type and bounds are fillers here, since FindCase looks only at the value.
        m_switch->Add(
            MakeMyUnk<FakeSector>(eSSTRange, 0.0, 0.0, value, std::move(stringId), maneuverType));
        return *this;
    }

    const char16_t* GetId() override { return m_id.c_str(); }
    std::uint32_t GetType() override { return m_type; }
    std::uint32_t GetFeedType() override { return m_feed; }
    std::uint32_t GetOrigin(const char16_t*& origin) override
    {
        // There is never an origin; the output still gets an empty text, so it is not left
        // undefined.
        origin = u"";
        return 0;
    }
    std::uint32_t GetSectors(CMyUnkPtr<CDirConfigSectorsI>& sectors) override
    {
        if (!m_sectors)
        {
            sectors.Release();
            return 0;
        }
        sectors = CMyUnkPtr<CDirConfigSectorsI>(m_sectors->GetUnknown(), m_sectors.Get());
        return 1;
    }
    std::uint32_t GetSwitch(CMyUnkPtr<CDirConfigSwitchI>& cases) override
    {
        if (!m_switch)
        {
            cases.Release();
            return 0;
        }
        cases = CMyUnkPtr<CDirConfigSwitchI>(m_switch->GetUnknown(), m_switch.Get());
        return 1;
    }
    std::uint32_t GetResource(std::uint32_t key, const char16_t*& stringId) override
    {
        return Find(m_resources, key, stringId);
    }
    std::uint32_t GetParam(std::uint32_t id, const char16_t*& value) override
    {
        return Find(m_params, id, value);
    }

  private:
    // The common path of the three sector setters. It makes the sector list on first use and
    // leaves the sorting by span type to FakeSectors::Add.
    FakeTokenDefinition& AddSpan(std::uint32_t span,
                                 double from,
                                 double to,
                                 std::u16string stringId,
                                 std::optional<std::uint32_t> maneuverType)
    {
        if (!m_sectors)
            m_sectors = MakeMyUnk<FakeSectors>();
        m_sectors->Add(
            MakeMyUnk<FakeSector>(span, from, to, 0u, std::move(stringId), maneuverType));
        return *this;
    }
    // Serves both resources and parameters, so the two miss in the same way, with 0 and an empty
    // text.
    static std::uint32_t Find(const std::map<std::uint32_t, std::u16string>& texts,
                              std::uint32_t key,
                              const char16_t*& text)
    {
        const auto found = texts.find(key);
        text = found != texts.end() ? found->second.c_str() : u"";
        return found != texts.end() ? 1u : 0u;
    }

    std::u16string m_id;
    std::uint32_t m_type;
    std::uint32_t m_feed;
    std::map<std::uint32_t, std::u16string> m_resources;
    std::map<std::uint32_t, std::u16string> m_params;
    CMyUnkPtr<FakeSectors> m_sectors;
    CMyUnkPtr<FakeSwitch> m_switch;
};

// One family, "NAME"; its other field names are empty until a test sets them.
class FakeNamesSetup : public CNamesSetupI
{
  public:
    // The field must be 0 to 3, as the index is not checked here; GetFieldName does check it.
    void SetFieldName(std::uint32_t field, const char16_t* name) { m_fields[field] = name; }

    std::uint32_t GetCount() override { return 1; }
    const CMyString& GetFieldName(std::uint32_t family, std::uint32_t field) override
    {
        // The result is a reference, so the fallback must be a member that outlives the call; a
        // temporary would be gone when the caller reads it.
        return family == 0 && field < 4 ? m_fields[field] : m_empty;
    }
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyString m_fields[4] = {CMyString(u"NAME"), CMyString(), CMyString(), CMyString()};
    CMyString m_empty;
};

// A network section that carries only a names setup, present from construction until
// DropNamesSetup. Locale, attributes and plugins are reported as absent, with the output released
// and the answer 0.
class FakeConfigNetwork : public CDirConfigNetworkI
{
  public:
    // Without a names setup GetNamesSetup answers false.
    void DropNamesSetup() { m_setup.Release(); }
    // Must not be called after DropNamesSetup, as it goes through the reference without a test.
    FakeNamesSetup& Names() { return *m_setup; }

    std::uint32_t GetLocale(CMyUnkPtr<CDirLocaleI>& locale) override
    {
        locale.Release();
        return 0;
    }
    // The locale is discarded, so GetLocale still answers 0 afterwards.
    void SetLocale(const CMyUnkPtr<CDirLocaleI>&) override {}
    std::uint32_t GetNamesSetup(CMyUnkPtr<CNamesSetupI>& setup) override
    {
        if (!m_setup)
        {
            setup.Release();
            return 0;
        }
        setup = CMyUnkPtr<CNamesSetupI>(m_setup->GetUnknown(), m_setup.Get());
        return 1;
    }
    std::uint32_t GetAttributes(CMyUnkPtr<CDirConfigAttributesI>& attributes) override
    {
        attributes.Release();
        return 0;
    }
    std::uint32_t GetPlugins(CMyUnkPtr<CDirConfigPluginsI>& plugins) override
    {
        plugins.Release();
        return 0;
    }
    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    CMyUnkPtr<FakeNamesSetup> m_setup = MakeMyUnk<FakeNamesSetup>();
};

// The style that leads to the other fakes: tokens by id, the network section and the formatting
// section. A new style has a network with its names setup but no formatting. Sections it does not
// model are handed out as released references, so code reading them has to cope with empty ones.
class FakeStyle : public CDirConfigStyleI
{
  public:
    FakeTokenDefinition& AddToken(const std::u16string& id, std::uint32_t type, std::uint32_t feed)
    {
        CMyUnkPtr<FakeTokenDefinition>& token = m_tokens[id];
        // An id that exists already gets a fresh definition, not the old one back as AddMapping
        // would give. A reference kept from the earlier call then no longer belongs to the style.
        token = MakeMyUnk<FakeTokenDefinition>(id, type, feed);
        return *token;
    }
    // The definition of id (empty when none), as the factory sees it.
    CMyUnkPtr<CDirConfigTokenI> FindTokenPair(const char16_t* id)
    {
        // Goes through FindToken, so a test sees the same lookup, including null treated as the
        // empty id.
        CMyUnkPtr<CDirConfigTokenI> token;
        FindToken(id, token);
        return token;
    }
    // Without a network section GetNetwork gives an empty reference.
    void DropNetwork() { m_network.Release(); }
    // The Formatting section GetFormatting gives (none unless set).
    void SetFormatting(CMyUnkPtr<CDirConfigFormattingI> formatting)
    {
        m_formatting = std::move(formatting);
    }
    // Must not be called after DropNetwork, for the reference is then empty.
    FakeConfigNetwork& Network() { return *m_network; }

    const char16_t* GetId() override { return u"Default"; }
    std::uint32_t IsDefault() override { return 1; }
    void GetFacts(CMyUnkPtr<CDirConfigFactsI>& facts) override { facts.Release(); }
    void GetRecognition(CMyUnkPtr<CDirConfigRecognitionI>& recognition) override
    {
        recognition.Release();
    }
    void GetConflictResolver(CMyUnkPtr<CDirConfigConflictResolverI>& resolver) override
    {
        resolver.Release();
    }
    void GetInstructions(CMyUnkPtr<CDirConfigInstructionsI>& instructions) override
    {
        instructions.Release();
    }
    std::uint32_t FindToken(const char16_t* id, CMyUnkPtr<CDirConfigTokenI>& token) override
    {
        const auto found = m_tokens.find(id != nullptr ? id : u"");
        if (found == m_tokens.end())
        {
            token.Release();
            return 0;
        }
        token = found->second;
        return 1;
    }
    void GetFormatting(CMyUnkPtr<CDirConfigFormattingI>& formatting) override
    {
        // With no formatting set this assigns an empty reference, which also clears what the
        // caller held before.
        formatting = m_formatting;
    }
    void GetNetwork(CMyUnkPtr<CDirConfigNetworkI>& network) override
    {
        // The test guards the GetUnknown call below, which an empty reference could not serve
        // after DropNetwork.
        if (!m_network)
            network.Release();
        else
            network = CMyUnkPtr<CDirConfigNetworkI>(m_network->GetUnknown(), m_network.Get());
    }
    void GetLandmarks(CMyUnkPtr<CDirConfigLandmarksRecognitionI>& landmarks) override
    {
        landmarks.Release();
    }

  private:
    std::map<std::u16string, CMyUnkPtr<FakeTokenDefinition>> m_tokens;
    CMyUnkPtr<FakeConfigNetwork> m_network = MakeMyUnk<FakeConfigNetwork>();
    CMyUnkPtr<CDirConfigFormattingI> m_formatting;
};

} // namespace rovadel::test
