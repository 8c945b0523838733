// The routing plug-ins over a directions collection built here: elements listed with their
// lengths and road names, driven element by element as the directions network drives them.

#include "config/CDirConfigNetworkI.h"
#include "config/CNamesSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkWrap.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkAttributeIm.h"
#include "network/CRoutingPluginI.h"
#include "plugins/CFixUnnamedPluginImp.h"
#include "route/CAttributeEvalBase.h"
#include "support/config/ListedNamesSetup.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using rovadel::test::ListedNamesSetup;

// Length evaluator backed by a vector with one entry per element. The at() call throws
// std::out_of_range when a plug-in asks for an element past the route, so a stray read fails the
// test instead of yielding garbage.
class ListedLength : public CAttributeEvalBase
{
  public:
    std::vector<double> values;
    double GetDouble(std::uint32_t i) override { return values.at(i); }
};

// Text evaluator that plug-ins can write as well as read. GetString hands out a pointer into the
// stored string, which is good just until SetString replaces that element's text; a caller that
// needs the old name afterwards has to copy it.
class ListedText : public CAttributeEvalBase
{
  public:
    std::vector<std::u16string> values;
    const char16_t* GetString(std::uint32_t i) override { return values.at(i).c_str(); }
    void SetString(std::uint32_t i, const char16_t* text) override { values.at(i) = text; }
};

// One element: its length and its names of the families NAME and ALT_NAME.
struct Element
{
    double length;
    // Empty means unnamed in this family. The two families are independent: an element may have a
    // name here and no alternate.
    std::u16string name;
    std::u16string alternate;
};

// The four attributes of a family as the test derives them from the family's name.
std::u16string Derived(std::uint32_t field, const std::u16string& name)
{
    // The prefixes differ so that a text written to the wrong attribute is noticed: N gives "N",
    // "base N", "type N" and "dir N". The field must be 0 to 3.
    static const char16_t* const kPrefix[4] = {u"", u"base ", u"type ", u"dir "};
    // An unnamed element has four empty texts, not bare prefixes, so it reads as unnamed whichever
    // attribute is looked at.
    return name.empty() ? name : kPrefix[field] + name;
}

class Route
{
  public:
    explicit Route(const std::vector<Element>& elements)
        : m_names(MakeMyUnk<ListedNamesSetup>(std::vector<std::u16string>{u"NAME", u"ALT_NAME"})),
          m_attributes(MakeMyUnk<CNetworkAttributeColl>())
    {
        CMyUnkPtr<ListedLength> length = MakeMyUnk<ListedLength>();
        for (const Element& e : elements)
            length->values.push_back(e.length);
        m_attributes->Add(
            MakeMyUnk<CNetworkAttributeIm>(u"Length", kAttributeUsageOther, kAttributeValueDouble),
            length);
        // The evaluators are pushed family by family, four fields each, and Expect finds them
        // again by that order, so the nesting of these loops must not change. The attribute names
        // come from the same setup that Names() returns, so a plug-in given both can match them.
        for (std::uint32_t family = 0; family < 2; ++family)
            for (std::uint32_t field = 0; field < 4; ++field)
            {
                CMyUnkPtr<ListedText> text = MakeMyUnk<ListedText>();
                for (const Element& e : elements)
                    text->values.push_back(Derived(field, family == 0 ? e.name : e.alternate));
                // The same evaluator goes to m_texts and to the collection, which lets Expect see
                // what a plug-in wrote through SetString.
                m_texts.push_back(text);
                m_attributes->Add(
                    MakeMyUnk<CNetworkAttributeIm>(m_names->GetFieldName(family, field).GetText(),
                                                   kAttributeUsageOther, kAttributeValueText),
                    text);
            }
        m_count = static_cast<std::uint32_t>(elements.size());
    }

    CNetworkAttributeColl& Attributes() { return *m_attributes; }
    CNamesSetupI& Names() { return *m_names; }

    // Runs a plug-in over the route as the directions network does: each element once, in order.
    void Run(CMyUnkPtr<CPluginCollection> plugins)
    {
        plugins->Start(m_count);
        for (std::uint32_t i = 0; i < m_count; ++i)
            plugins->ProcessElement(i);
        // Reset makes the collection call Finish on its plug-ins; without it the route would stay
        // open and their end-of-route work would not run.
        plugins->Reset();
    }
    void RunFixUnnamed(double sensitivity)
    {
        CMyUnkPtr<CRoutingPluginI> plugin;
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper alone:
        // the calling test carries on and compares names that no plug-in has touched.
        ASSERT_TRUE(
            CreateRoutingPlugin(u"FixUnnamed", sensitivity, *m_attributes, *m_names, plugin));
        CMyUnkPtr<CPluginCollection> plugins = MakeMyUnk<CPluginCollection>();
        plugins->Add(plugin);
        Run(plugins);
    }

    // Checks every attribute of both families at element i against the names expected there.
    void Expect(std::uint32_t i, const std::u16string& name, const std::u16string& alternate)
    {
        for (std::uint32_t family = 0; family < 2; ++family)
            for (std::uint32_t field = 0; field < 4; ++field)
            {
                const std::u16string& expected = family == 0 ? name : alternate;
                // Family 1, field 2 is entry 6, the "type " text of ALT_NAME.
                EXPECT_EQ(m_texts[family * 4 + field]->values.at(i), Derived(field, expected))
                    << "element " << i << " family " << family << " field " << field;
            }
    }

  private:
    CMyUnkPtr<ListedNamesSetup> m_names;
    CMyUnkPtr<CNetworkAttributeColl> m_attributes;
    std::vector<CMyUnkPtr<ListedText>> m_texts;
    std::uint32_t m_count = 0;
};

struct FixCase
{
    // Used as the test name suffix by the lambda that ends the instantiation, so it has to be
    // unique among the cases and free of spaces and punctuation.
    const char* label;
    double sensitivity;
    std::vector<Element> before;
    // The names of every element afterwards (NAME, ALT_NAME).
    std::vector<std::pair<std::u16string, std::u16string>> after;
};

class FixUnnamed : public testing::TestWithParam<FixCase>
{
};

TEST_P(FixUnnamed, FillsWhatTheLimitsAllowWithEveryRoadNameAttributeOfEachFamily)
{
    const FixCase& c = GetParam();
    Route route(c.before);
    route.RunFixUnnamed(c.sensitivity);
    // Both lists describe the same elements by position; a case with a missing row would otherwise
    // leave the last elements unchecked.
    ASSERT_EQ(c.after.size(), c.before.size());
    // Elements that already had names are compared too, so overwriting a neighbour while filling a
    // gap fails the case.
    for (std::uint32_t i = 0; i < c.after.size(); ++i)
        route.Expect(i, c.after[i].first, c.after[i].second);
}

// At sensitivity 0.5 the limits are 0.1 for a gap, 0.00625 for a tail and 70 for the ratio of a
// neighbouring stretch to the gap. A gap of 0.12 exceeds 0.1, but 10 / 0.12 = 83 and 9 / 0.12 = 75
// both pass 70, so it is filled; with 8 after it the ratio is 67 and it stays. A tail of 0.001 is
// filled, one of 0.01 is not. N and n count as one name, and the gap between them takes the
// spelling that follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    FixUnnamed,
    testing::Values(FixCase{"ShortGapFilled",
                            0.5,
                            {{2.0, u"N", u"A"}, {0.05, u"", u""}, {1.0, u"N", u"A"}},
                            {{u"N", u"A"}, {u"N", u"A"}, {u"N", u"A"}}},
                    FixCase{"GapShortAgainstBothSidesFilled",
                            0.5,
                            {{10.0, u"N", u""}, {0.12, u"", u""}, {9.0, u"N", u""}},
                            {{u"N", u""}, {u"N", u""}, {u"N", u""}}},
                    FixCase{"GapTooLongAgainstTheStretchAfterKept",
                            0.5,
                            {{10.0, u"N", u""}, {0.12, u"", u""}, {8.0, u"N", u""}},
                            {{u"N", u""}, {u"", u""}, {u"N", u""}}},
                    FixCase{"GapBetweenTwoNamesNeverFilled",
                            0.5,
                            {{10.0, u"N", u""}, {0.01, u"", u""}, {10.0, u"M", u""}},
                            {{u"N", u""}, {u"", u""}, {u"M", u""}}},
                    FixCase{"PartlyNamedElementGetsTheMissingAlternate",
                            0.5,
                            {{2.0, u"N", u"A"}, {0.05, u"N", u""}, {1.0, u"N", u"A"}},
                            {{u"N", u"A"}, {u"N", u"A"}, {u"N", u"A"}}},
                    FixCase{"ShortUnnamedTailTakesTheLastName",
                            0.5,
                            {{1.0, u"M", u""}, {1.0, u"N", u""}, {0.001, u"", u""}},
                            {{u"M", u""}, {u"N", u""}, {u"N", u""}}},
                    FixCase{"LongerUnnamedTailKept",
                            0.5,
                            {{1.0, u"N", u""}, {0.01, u"", u""}},
                            {{u"N", u""}, {u"", u""}}},
                    FixCase{
                        "LeadingUnnamedElementsLeftAlone",
                        0.5,
                        {{0.01, u"", u""}, {1.0, u"N", u""}, {0.05, u"", u""}, {1.0, u"n", u""}},
                        {{u"", u""}, {u"N", u""}, {u"n", u""}, {u"n", u""}}},
                    // Sensitivity 0.9 gives limits five times as wide: a gap of 0.4 is filled.
                    FixCase{"HighSensitivityWidensTheGapLimit",
                            0.9,
                            {{1.0, u"N", u""}, {0.4, u"", u""}, {1.0, u"N", u""}},
                            {{u"N", u""}, {u"N", u""}, {u"N", u""}}},
                    // The divisions by zero of 0 and 1 read as the default 0.5: inner gaps are
                    // measured and a long tail is kept instead of every gap and tail being filled.
                    FixCase{"SensitivityZeroReadsAsTheDefaultInsteadOfFillingEveryGap",
                            0.0,
                            {{1.0, u"N", u""}, {0.5, u"", u""}, {1.0, u"N", u""}, {5.0, u"", u""}},
                            {{u"N", u""}, {u"", u""}, {u"N", u""}, {u"", u""}}},
                    FixCase{"SensitivityOneReadsAsTheDefaultInsteadOfFillingEveryGap",
                            1.0,
                            {{1.0, u"N", u""}, {0.5, u"", u""}, {1.0, u"N", u""}, {5.0, u"", u""}},
                            {{u"N", u""}, {u"", u""}, {u"N", u""}, {u"", u""}}},
                    FixCase{"SensitivityAboveOneReadsAsTheDefaultSoShortTailsStillFill",
                            1.5,
                            {{1.0, u"N", u""}, {0.001, u"", u""}},
                            {{u"N", u""}, {u"N", u""}}}),
    [](const testing::TestParamInfo<FixCase>& param) { return std::string(param.param.label); });

TEST(FixUnnamedSetup, SensitivitiesOutsideTheOpenUnitIntervalGiveTheDefaultLimits)
{
    Route route({{1.0, u"N", u""}});
    // NaN is listed because each ordered comparison with it is false: a check that rejects p <= 0
    // or p >= 1 would let it through.
    const double cases[] = {0.0, 1.0, -0.5, 2.0, std::numeric_limits<double>::quiet_NaN()};
    for (double p : cases)
    {
        SCOPED_TRACE(testing::Message() << "sensitivity " << p);
        // A new plug-in for each value keeps limits set by an earlier pass from making a later one
        // succeed.
        CMyUnkPtr<CFixUnnamedPluginImp> plugin = MakeMyUnk<CFixUnnamedPluginImp>();
        plugin->Setup(p, route.Attributes(), route.Names());
        EXPECT_DOUBLE_EQ(plugin->GetGapLimit(), 0.1);
        EXPECT_DOUBLE_EQ(plugin->GetTailLimit(), 0.00625);
        EXPECT_DOUBLE_EQ(plugin->GetRatioLimit(), 70.0);
    }
    // The limits widen alike towards both ends of the interval: 0.1 and 0.9 each give five times
    // the default, 5 * 0.1 = 0.5 and 5 * 70 = 350. The tolerance is there because neither
    // sensitivity is exact in binary.
    for (double p : {0.1, 0.9})
    {
        CMyUnkPtr<CFixUnnamedPluginImp> plugin = MakeMyUnk<CFixUnnamedPluginImp>();
        plugin->Setup(p, route.Attributes(), route.Names());
        EXPECT_NEAR(plugin->GetGapLimit(), 0.5, 1e-12);
        EXPECT_NEAR(plugin->GetRatioLimit(), 350.0, 1e-9);
    }
}

TEST(FixUnnamedSetup, MissingLengthOrRoadNameAttributeIsNotImplemented)
{
    Route route({{1.0, u"N", u""}});
    // The route registers attributes for two families, so the third one named here has nothing to
    // be found in the collection.
    CMyUnkPtr<ListedNamesSetup> extra = MakeMyUnk<ListedNamesSetup>(
        std::vector<std::u16string>{u"NAME", u"ALT_NAME", u"ALT_NAME2"});
    CMyUnkPtr<CFixUnnamedPluginImp> plugin = MakeMyUnk<CFixUnnamedPluginImp>();
    // Written out instead of EXPECT_THROW because the message is checked as well as the type.
    try
    {
        plugin->Setup(0.5, route.Attributes(), *extra);
        FAIL() << "a family without attributes was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Not implemented");
    }
    // Here the names are the route's own, but the collection lacks even "Length".
    CMyUnkPtr<CNetworkAttributeColl> empty = MakeMyUnk<CNetworkAttributeColl>();
    EXPECT_THROW(plugin->Setup(0.5, *empty, route.Names()), std::runtime_error);
}

class ListedPlugins : public CDirConfigPluginsI
{
  public:
    std::vector<std::pair<std::u16string, double>> plugins;
    std::uint32_t GetCount() override { return static_cast<std::uint32_t>(plugins.size()); }
    // The index is signed; a negative one turns into a huge unsigned value and at() throws.
    const char16_t* GetId(std::int32_t i) override { return plugins.at(i).first.c_str(); }
    double GetSensitivity(std::int32_t i) override { return plugins.at(i).second; }
    // Left pure, so the class stays abstract; MakeMyUnk has to create an object of a derived class
    // that supplies it.
    virtual CMyUnknownI* GetUnknown() = 0;
};

class ListedNetworkSection : public CDirConfigNetworkI
{
  public:
    CMyUnkPtr<ListedPlugins> plugins;
    CMyUnkPtr<ListedNamesSetup> names;
    std::uint32_t GetLocale(CMyUnkPtr<CDirLocaleI>&) override { return 0; }
    void SetLocale(const CMyUnkPtr<CDirLocaleI>&) override {}
    std::uint32_t GetNamesSetup(CMyUnkPtr<CNamesSetupI>& setup) override
    {
        // The pointer is assigned even when it is null, so a caller's earlier value is cleared,
        // and the result 1 or 0 tells whether there is a setup.
        setup = names;
        return names ? 1u : 0u;
    }
    std::uint32_t GetAttributes(CMyUnkPtr<CDirConfigAttributesI>&) override { return 0; }
    std::uint32_t GetPlugins(CMyUnkPtr<CDirConfigPluginsI>& list) override
    {
        list = plugins;
        return plugins ? 1u : 0u;
    }
    virtual CMyUnknownI* GetUnknown() = 0;
};

TEST(PluginCollection, BuildTakesFixUnnamedInAnyCaseAndSkipsUnknownIds)
{
    Route route({{2.0, u"N", u""}, {0.05, u"", u""}, {1.0, u"N", u""}});
    CMyUnkPtr<ListedNetworkSection> section = MakeMyUnk<ListedNetworkSection>();
    section->plugins = MakeMyUnk<ListedPlugins>();
    // Of three ids one is known, and it is written in lower case.
    section->plugins->plugins = {{u"NoSuchPlugin", 0.5}, {u"fixunnamed", 0.5}, {u"", 0.5}};
    section->names = MakeMyUnk<ListedNamesSetup>(std::vector<std::u16string>{u"NAME", u"ALT_NAME"});
    CMyUnkPtr<CPluginCollection> plugins = MakeMyUnk<CPluginCollection>();
    plugins->Add(nullptr); // what the build replaces
    BuildPluginCollection(*section, route.Attributes(), plugins);
    // Exactly one plug-in means that the null entry added above is gone and that the unknown and
    // the empty id added nothing.
    ASSERT_EQ(plugins->GetCount(), 1u);
    route.Run(plugins);
    // The gap of 0.05 is under the limit of 0.1, so a filled name shows that the plug-in built
    // from the list really works on these attributes.
    route.Expect(1, u"N", u"");

    // With the pointer released, GetPlugins hands back null and 0, and the build is expected to
    // throw although the names are still there.
    section->plugins.Release();
    EXPECT_THROW(BuildPluginCollection(*section, route.Attributes(), plugins), std::runtime_error);
}

// A plug-in that records what it is asked.
class RecordingPlugin : public CRoutingPluginI
{
  public:
    std::vector<std::string> calls;
    void Init(std::uint32_t n) override { calls.push_back("init " + std::to_string(n)); }
    void ProcessElement(std::uint32_t i) override
    {
        calls.push_back("process " + std::to_string(i));
    }
    void Finish() override { calls.push_back("finish"); }
    CMyUnknownI* GetUnknown() override = 0;
};

TEST(PluginCollection, EachElementIsProcessedOncePerRouteAndResetFinishesOnlyAStartedRoute)
{
    // The test keeps its own pointer so that it can read the calls after the collection has used
    // the plug-in.
    CMyUnkPtr<RecordingPlugin> recorder = MakeMyUnk<RecordingPlugin>();
    CMyUnkPtr<CPluginCollection> plugins = MakeMyUnk<CPluginCollection>();
    plugins->Add(recorder);
    plugins->ProcessElement(0); // not started
    plugins->Reset();           // not started: no finish
    plugins->Start(2);
    plugins->ProcessElement(1);
    // A repeat within the same route is dropped: the expected list has a single "process 1" before
    // the first "finish".
    plugins->ProcessElement(1);
    plugins->ProcessElement(2); // past the route
    plugins->Start(3);          // resets the started route first
    // Element 1 was handled in the previous route, yet it is passed on again, since Start begins a
    // new record of what has been processed.
    plugins->ProcessElement(1);
    plugins->Reset();
    plugins->Reset();
    // Ten calls to the collection after Add leave six on the plug-in. The first "finish" comes
    // from the second Start, the other from the Reset after it; the last Reset adds none.
    const std::vector<std::string> expected = {"init 2", "process 1", "finish",
                                               "init 3", "process 1", "finish"};
    EXPECT_EQ(recorder->calls, expected);
    EXPECT_FALSE(plugins->IsStarted());
}
} // namespace
