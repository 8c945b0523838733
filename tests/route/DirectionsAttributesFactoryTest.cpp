/*
 * Runs BuildDirectionsAttributes on a small two-edge network and checks which attributes end up in
 * the resulting collection, in which order, and whose evaluators they carry. Network attributes
 * come from a collection the test fills, the wanted attributes from an in-memory config section,
 * and value switches and name pairs from a directions setup. The fixture prepares dataset, setup,
 * tables and convertor; a test then adds network attributes, sets the configured list and builds.
 * Entry positions matter, because several checks compare evaluator pointers by index.
 */
#include "RouteTablesSupport.h"
#include "config/CDirConfigNetworkI.h"
#include "config/CDirLocaleI.h"
#include "core/CMyUnkWrap.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkAttributeIm.h"
#include "network/CNetworkElementsStorage.h"
#include "network/CNetworkSourceConvertorI.h"
#include "network/CRVDirTables.h"
#include "route/BuildDirectionsAttributes.h"
#include "route/CAttributeEvalBase.h"
#include "support/config/ListedNamesSetup.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::EdgeRecord;
using rovadel::test::ListedNamesSetup;
using rovadel::test::PathOfRecords;

struct ConfiguredAttribute
{
    // The default text comes before the origin, so an entry with an origin but no default passes
    // std::nullopt in second place, as in {u"LEVEL", std::nullopt, u"Cost", 0}. The constructor is
    // not explicit, which lets Configure take nested brace lists.
    ConfiguredAttribute(std::u16string n,
                        std::optional<std::u16string> d = std::nullopt,
                        std::optional<std::u16string> o = std::nullopt,
                        std::uint32_t kind = 0)
        : name(std::move(n)), defaultText(std::move(d)), origin(std::move(o)), originKind(kind)
    {
    }
    std::u16string name;
    std::optional<std::u16string> defaultText;
    std::optional<std::u16string> origin;
    std::uint32_t originKind = 0; // 1 "source.", 0 "network."
};

class ListedAttributes : public CDirConfigAttributesI
{
  public:
    std::vector<ConfiguredAttribute> list;
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(list.size()); }
    const char16_t* GetName(std::int32_t k) override { return list.at(k).name.c_str(); }
    // On a return of 0 the caller's pointer is left as it was, so it may be read just after a
    // return of 1. GetOrigin below follows the same rule for both of its outputs.
    std::uint32_t GetDefault(std::int32_t k, const char16_t*& value) override
    {
        if (!list.at(k).defaultText)
            return 0;
        value = list.at(k).defaultText->c_str();
        return 1;
    }
    std::uint32_t GetValueMap(std::int32_t, CMyUnkPtr<CDirValueMapI>&) override { return 0; }
    std::uint32_t GetOrigin(std::int32_t k, const char16_t*& name, std::uint32_t& kind) override
    {
        if (!list.at(k).origin)
            return 0;
        name = list.at(k).origin->c_str();
        kind = list.at(k).originKind;
        return 1;
    }
    virtual CMyUnknownI* GetUnknown() = 0;
};

class EnglishLocale : public CDirLocaleI
{
  public:
    const char16_t* GetLanguage() override { return u"en"; }
    const char16_t* GetCountry() override { return u"US"; }
    const char16_t* GetVariant() override { return u""; }
    const char16_t* GetCodePage() override { return u""; }
    void GetFullName(CMyString& name) override { name = u"en-US"; }
    virtual CMyUnknownI* GetUnknown() = 0;
};

class ListedSection : public CDirConfigNetworkI
{
  public:
    CMyUnkPtr<ListedAttributes> attributes = MakeMyUnk<ListedAttributes>();
    CMyUnkPtr<CNamesSetupI> names;
    CMyUnkPtr<CDirLocaleI> locale = MakeMyUnk<EnglishLocale>();
    // The pointer is assigned even when it is null, and the return value tells the caller which
    // case it is. FailuresKeepThePreviousCollection releases locale to reach the 0 result.
    std::uint32_t GetLocale(CMyUnkPtr<CDirLocaleI>& out) override
    {
        out = locale;
        return locale ? 1u : 0u;
    }
    void SetLocale(const CMyUnkPtr<CDirLocaleI>& in) override { locale = in; }
    std::uint32_t GetNamesSetup(CMyUnkPtr<CNamesSetupI>& out) override
    {
        out = names;
        return names ? 1u : 0u;
    }
    std::uint32_t GetAttributes(CMyUnkPtr<CDirConfigAttributesI>& out) override
    {
        out = attributes;
        return 1;
    }
    std::uint32_t GetPlugins(CMyUnkPtr<CDirConfigPluginsI>&) override { return 0; }
    virtual CMyUnknownI* GetUnknown() = 0;
};

// Ignores both the path and the element index. Tests recognise an instance by its address, not by
// its value.
class Constant : public CAttributeEvalBase
{
  public:
    explicit Constant(double value) : m_value(value) {}
    double GetDouble(std::uint32_t) override { return m_value; }
    std::int32_t GetInt(std::uint32_t) override { return static_cast<std::int32_t>(m_value); }
    void SetPath(const CMyUnkPtr<CPathI>&) override {}
    void Clear() override {}

  private:
    double m_value;
};

// The directions setup with extra attribute name pairs in front of its own.
class SetupWithPairs : public CDirSetupI
{
  public:
    SetupWithPairs(CMyUnkPtr<CDirSetupI> inner,
                   std::vector<std::pair<std::u16string, std::u16string>> pairs)
        : m_inner(std::move(inner)), m_pairs(std::move(pairs))
    {
    }
    bool GetValue(std::uint32_t id, const char16_t*& text) override
    {
        return m_inner->GetValue(id, text);
    }
    bool GetSourceSetup(std::uint32_t id, CMyUnkPtr<CDirSourceSetupI>& setup) override
    {
        return m_inner->GetSourceSetup(id, setup);
    }
    bool GetSignPosts(CMyUnkPtr<CSignPostsI>& s) override { return m_inner->GetSignPosts(s); }
    bool GetRoadSplits(CMyUnkPtr<CRoadSplitsI>& r) override { return m_inner->GetRoadSplits(r); }
    bool SetEnabled(std::uint32_t id, std::uint32_t on) override
    {
        return m_inner->SetEnabled(id, on);
    }
    bool SetOverride(std::uint32_t id, const char16_t* text) override
    {
        return m_inner->SetOverride(id, text);
    }
    bool ClearOverride(std::uint32_t id) override { return m_inner->ClearOverride(id); }
    bool IsValid() override { return m_inner->IsValid(); }
    std::uint32_t GetStringPairCount() override
    {
        return static_cast<std::uint32_t>(m_pairs.size()) + m_inner->GetStringPairCount();
    }
    bool GetStringPair(std::int32_t k, const char16_t*& first, const char16_t*& second) override
    {
        if (k < static_cast<std::int32_t>(m_pairs.size()))
        {
            first = m_pairs[static_cast<std::size_t>(k)].first.c_str();
            second = m_pairs[static_cast<std::size_t>(k)].second.c_str();
            return true;
        }
        // Inner indexes start after the extra ones, so with 3 extra pairs index 3 asks the inner
        // setup for its pair 0.
        return m_inner->GetStringPair(k - static_cast<std::int32_t>(m_pairs.size()), first, second);
    }
    bool GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& l) override
    {
        return m_inner->GetLandmarksSetup(l);
    }
    CMyUnknownI* GetUnknown() override = 0;

  private:
    CMyUnkPtr<CDirSetupI> m_inner;
    std::vector<std::pair<std::u16string, std::u16string>> m_pairs;
};

// Expected as one block in this order, right before the road-name attributes, although the test
// that uses it configures no landmark entry.
const std::vector<std::u16string> kLandmarks = {u"LANDMARK_GUIDANCE_NAME",
                                                u"LANDMARK_GUIDANCE_PREPOSITION",
                                                u"LANDMARK_GUIDANCE_PREPOSITION_INDEX",
                                                u"LANDMARK_PASSAGE",
                                                u"LANDMARK_PASSAGE_NAME",
                                                u"LANDMARK_PASSAGE_POSITION",
                                                u"LANDMARK_PASSAGE_PREPOSITION"};

// Googletest creates a fresh fixture for each test, so entries added to m_provided do not carry
// over. Provide and Configure have to come before Build, which passes on the members as they are
// at that moment.
class DirectionsAttributesFactoryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_net.Map("a-----b-----c", 10.0);
        m_net.Way("ab", rovadel::test::Tags().Name(u"Main Street"));
        m_net.Way("bc", rovadel::test::Tags().Name(u"Main Street"));
        m_dataset = m_net.Build();
        ASSERT_TRUE(m_dataset);
        m_setup = rovadel::test::SetupOf(m_dataset.Get());
        ASSERT_TRUE(m_setup);
        m_tables = MakeMyUnk<CRVDirTables>();
        m_tables->CreateSourceTables(m_dataset.Get());
        m_convertor = CreateNetworkSourceConvertor(MakeMyUnk<CNetworkElementsStorage>());
        m_section->names = MakeMyUnk<ListedNamesSetup>(std::vector<std::u16string>{u"NAME"});
    }

    // The call order fixes the entry index in m_provided, and tests refer back to these indexes.
    // Each call makes a separate evaluator, so a pointer comparison tells which network attribute
    // a built entry came from.
    void Provide(const char16_t* name, std::uint32_t usage, std::uint32_t type)
    {
        m_provided->Add(MakeMyUnk<CNetworkAttributeIm>(name, usage, type),
                        MakeMyUnk<Constant>(7.0));
    }
    void Configure(std::vector<ConfiguredAttribute> list)
    {
        m_section->attributes->list = std::move(list);
    }

    // Starts from a null result and lets exceptions through, so it suits builds that succeed; the
    // failure test calls the builder directly to watch an existing result.
    CMyUnkPtr<CNetworkAttributeColl> Build()
    {
        CMyUnkPtr<CNetworkAttributeColl> result;
        BuildDirectionsAttributes(m_provided, m_setup, m_section, m_tables, m_tables, m_convertor,
                                  result);
        return result;
    }
    static std::vector<std::u16string> Names(const CNetworkAttributeColl& attributes)
    {
        std::vector<std::u16string> names;
        for (std::uint32_t k = 0; k < attributes.GetCount(); ++k)
            names.emplace_back(attributes.GetEntry(k).attribute->GetName());
        return names;
    }
    // Catches std::runtime_error alone; another exception type leaves the helper and makes
    // googletest fail the test.
    static std::string ErrorOf(const auto& call)
    {
        try
        {
            call();
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return "";
    }

    rovadel::test::NetworkBuilder m_net;
    ComPtr<rovadel::host::INetworkDataset> m_dataset;
    CMyUnkPtr<CDirSetupI> m_setup;
    CMyUnkPtr<CRVDirTables> m_tables;
    CMyUnkPtr<CNetworkSourceConvertorI> m_convertor;
    CMyUnkPtr<CNetworkAttributeColl> m_provided = MakeMyUnk<CNetworkAttributeColl>();
    CMyUnkPtr<ListedSection> m_section = MakeMyUnk<ListedSection>();
};

TEST_F(DirectionsAttributesFactoryTest, FixedOrderFollowsTheConfiguredEntries)
{
    Provide(u"ROADGROUP", 1, 2);
    Provide(u"CURVE_ANGLE", 1, 1);
    Provide(u"FROMAZIMUTH", 1, 1);
    Provide(u"TOAZIMUTH", 1, 1);
    Provide(u"Length", 0, 1);
    Provide(u"Minutes", 0, 1);
    Provide(u"Oneway", 2, 1);
    // The configured order does not decide the result: TURNANGLE is listed first but expected at
    // index 6. Lower-case curve_angle still finds the network's CURVE_ANGLE.
    Configure(
        {{u"TURNANGLE"}, {u"curve_angle"}, {u"TIME"}, {u"LENGTH"}, {u"ROADGROUP"}, {u"NAME"}});
    const CMyUnkPtr<CNetworkAttributeColl> built = Build();
    // FROMAZIMUTH, TOAZIMUTH and Oneway are not configured and still expected, taken from the
    // network, while UTC_SHIFT and SOURCE_TYPE appear without being provided or configured. Length
    // and Minutes show up under the configured names LENGTH and TIME.
    std::vector<std::u16string> expected = {
        u"ROADGROUP", u"CURVE_ANGLE", u"LENGTH",    u"TIME",   u"FROMAZIMUTH",
        u"TOAZIMUTH", u"TURNANGLE",   u"UTC_SHIFT", u"Oneway", u"SOURCE_TYPE"};
    expected.insert(expected.end(), kLandmarks.begin(), kLandmarks.end());
    expected.insert(expected.end(), {u"NAME", u"BASE_NAME", u"NAME_TYPE", u"NAME_DIRECTION"});
    EXPECT_EQ(Names(*built), expected);

    // The copies share the network's entries; LENGTH and TIME its evaluators under their names.
    EXPECT_EQ(built->GetEntry(1).attribute.Get(), m_provided->GetEntry(1).attribute.Get());
    // Provide made Length entry 4 of the network, and it comes out at index 2 as LENGTH.
    EXPECT_EQ(built->GetEntry(2).evaluator.Get(), m_provided->GetEntry(4).evaluator.Get());
    EXPECT_EQ(built->GetEntry(2).attribute->GetUsageKind(), 0u);
    EXPECT_EQ(built->GetEntry(8).attribute->GetUsageKind(), 2u);
    EXPECT_EQ(built->GetEntry(8).evaluator.Get(), m_provided->GetEntry(6).evaluator.Get());
}

TEST_F(DirectionsAttributesFactoryTest, TurnAngleDefaultIsTheNumberAtTheStartOfItsText)
{
    struct Case
    {
        std::optional<std::u16string> text;
        std::int32_t expected;
    };
    // Leading blanks and a sign are accepted and parsing stops at the first character that is no
    // digit, so "  -20deg" gives -20. Text that does not start with a number, like x15, gives 0,
    // as does a null pointer.
    for (const Case& c : {Case{u"15", 15}, Case{u"x15", 0}, Case{std::nullopt, 0},
                          Case{u"  -20deg", -20}, Case{u"+7", 7}})
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DefaultIntegerOf(c.text ? c.text->c_str() : nullptr), c.expected);
        Configure({{u"TURNANGLE", c.text}, {u"NAME"}});
        const CMyUnkPtr<CNetworkAttributeColl> built = Build();
        std::uint32_t turn = 0;
        ASSERT_TRUE(built->FindByName(u"TURNANGLE", turn));
        CAttributeEvalI& evaluator = built->GetEvaluator(turn);
        evaluator.SetPath(PathOfRecords({EdgeRecord(1), EdgeRecord(2)}));
        EXPECT_EQ(evaluator.GetInt(0), c.expected); // element 0 has no turn
        EXPECT_EQ(evaluator.GetInt(1), c.expected); // no bearings on this network
    }
}

TEST_F(DirectionsAttributesFactoryTest, TurnAngleWithoutShapeOnANetworkWithoutAzimuthsStaysUnbound)
{
    // The network provides no azimuths and SHAPE is not configured, so there is no source of
    // bearings. TURNANGLE is still expected in the collection, and no azimuth attributes are added
    // for it.
    Configure({{u"TURNANGLE"}, {u"NAME"}});
    const CMyUnkPtr<CNetworkAttributeColl> built = Build();
    std::uint32_t index = 0;
    EXPECT_TRUE(built->FindByName(u"TURNANGLE", index));
    EXPECT_FALSE(built->FindByName(u"FROMAZIMUTH", index));
    EXPECT_FALSE(built->FindByName(u"TOAZIMUTH", index));
}

TEST_F(DirectionsAttributesFactoryTest, FailuresKeepThePreviousCollection)
{
    CMyUnkPtr<CNetworkAttributeColl> previous = MakeMyUnk<CNetworkAttributeColl>();
    CMyUnkPtr<CNetworkAttributeColl> result = previous;
    // Captures result by reference, so after a throw the checks below see what the builder did to
    // the caller's pointer.
    const auto build = [&]
    {
        BuildDirectionsAttributes(m_provided, m_setup, m_section, m_tables, m_tables, m_convertor,
                                  result);
    };
    // The source origins Speed and SPEED differ only in case, so they count as one origin listed
    // twice, and the build is expected to fail.
    Configure({{u"NAME"}, {u"A", std::nullopt, u"Speed", 1}, {u"B", std::nullopt, u"SPEED", 1}});
    EXPECT_EQ(ErrorOf(build), "Bad format");
    EXPECT_EQ(result.Get(), previous.Get());

    Configure({{u"NAME"}});
    m_section->locale.Release();
    EXPECT_EQ(ErrorOf(build), "Not implemented");
    EXPECT_EQ(result.Get(), previous.Get());
}

TEST_F(DirectionsAttributesFactoryTest, OneNameFamilyGivesItsFourAttributes)
{
    Configure({{u"NAME"}});
    const std::vector<std::u16string> names = Names(*Build());
    const std::vector<std::u16string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::u16string>{u"NAME", u"BASE_NAME", u"NAME_TYPE",
                                                 u"NAME_DIRECTION"}));
}

TEST_F(DirectionsAttributesFactoryTest, DisabledLengthValueGivesNoLength)
{
    Provide(u"Length", 0, 1);
    Configure({{u"LENGTH"}, {u"NAME"}});
    std::uint32_t index = 0;
    EXPECT_TRUE(Build()->FindByName(u"LENGTH", index));
    // Network and configuration stay the same between the two builds, so switching off setup value
    // 0 accounts for LENGTH disappearing.
    ASSERT_TRUE(m_setup->SetEnabled(0, 0));
    EXPECT_FALSE(Build()->FindByName(u"LENGTH", index));
}

TEST_F(DirectionsAttributesFactoryTest, NetworkAliasMatchingTwoPairsGivesTwoEntries)
{
    Provide(u"Length", 0, 1);
    Provide(u"Minutes", 0, 1);
    // The wrapper gets its own reference to the old setup before m_setup is reassigned. The alias
    // is compared ignoring case: Cost matches the pairs for Length, Nothing and Minutes, but
    // Nothing names no provided attribute, which leaves two entries.
    m_setup = MakeMyUnk<SetupWithPairs>(
        m_setup, std::vector<std::pair<std::u16string, std::u16string>>{
                     {u"Length", u"Cost"}, {u"Nothing", u"Cost"}, {u"Minutes", u"cost"}});
    Configure({{u"NAME"}, {u"LEVEL", std::nullopt, u"Cost", 0}});
    const CMyUnkPtr<CNetworkAttributeColl> built = Build();
    const std::vector<std::u16string> names = Names(*built);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], u"LEVEL");
    EXPECT_EQ(names.back(), u"LEVEL");
    // Both entries are called LEVEL, so they are told apart by evaluator: the last but one carries
    // that of Length, network entry 0, and the last that of Minutes, entry 1, in the order of the
    // pairs.
    EXPECT_EQ(built->GetEntry(built->GetCount() - 2).evaluator.Get(),
              m_provided->GetEntry(0).evaluator.Get());
    EXPECT_EQ(built->GetEntry(built->GetCount() - 1).evaluator.Get(),
              m_provided->GetEntry(1).evaluator.Get());
}

} // namespace

namespace
{
TEST_F(DirectionsAttributesFactoryTest, ShapeGivesBearingsOnANetworkWithoutItsOwn)
{
    // With SHAPE listed, both azimuths are expected although they are neither provided nor
    // configured, the opposite of the TURNANGLE test without a shape. Here too the configured
    // order does not carry over.
    Configure({{u"SIGN_ID", u"-1"}, {u"TURNANGLE"}, {u"SHAPE"}, {u"NAME"}});
    const std::vector<std::u16string> names = Names(*Build());
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::u16string>(names.begin(), names.begin() + 6),
              (std::vector<std::u16string>{u"SHAPE", u"FROMAZIMUTH", u"TOAZIMUTH", u"TURNANGLE",
                                           u"SIGN_ID", u"UTC_SHIFT"}));
}
} // namespace

namespace
{
TEST_F(DirectionsAttributesFactoryTest, UnboundSourceAttributeNeedsADefaultAndThenReadsAsText)
{
    // Both origins are of kind 1 and match no source record, so the default decides: NO_DEFAULT is
    // dropped and WITH_DEFAULT is kept. CROSSADMINBORDER has neither origin nor default and is
    // kept all the same.
    Configure({{u"NAME"},
               {u"NO_DEFAULT", std::nullopt, u"NoRecordNamesThis", 1},
               {u"WITH_DEFAULT", u"3", u"NorThis", 1},
               {u"CROSSADMINBORDER"}});
    const CMyUnkPtr<CNetworkAttributeColl> built = Build();
    std::uint32_t index = 0;
    EXPECT_FALSE(built->FindByName(u"NO_DEFAULT", index));
    ASSERT_TRUE(built->FindByName(u"WITH_DEFAULT", index));
    EXPECT_EQ(built->GetEntry(index).attribute->GetValueType(), 3u);
    EXPECT_EQ(index, built->GetCount() - 1); // after the road names
    ASSERT_TRUE(built->FindByName(u"CROSSADMINBORDER", index));
    EXPECT_EQ(built->GetEntry(index).attribute->GetValueType(), 3u);
    EXPECT_EQ(index, 0u);
}
} // namespace
