#pragma once

// RecognitionHarness: the facts and the recognizer collection of one style over a MapRoute, run
// over the route's current path, with each result written as one line for tables:
//
//   "Ring (5, 0)-(8, 0) stop 0 {7=8, 13=2}"   recognizer id text, begin-end, stop index, data
//
// The style is StyleBuilder text: only its Facts and Recognition sections are read (the network
// is the MapRoute's own, configured with the MapRoute's Network section). The build takes the
// steps of the generator's rebuild: a rule-evaluator factory over the route's network and
// road-name setup, the facts access over the Facts section, then BuildRecognizerColl with new
// recognizer-id and origin-id caches. Run resets the facts to the route's current path (so Walk or
// Solve may be called again between runs) and runs the collection with or without events.
//
//   NetworkBuilder net;
//   net.Map("a--b--c--d", 10.0);
//   ...
//   MapRoute route(net);
//   route.Walk("abcd");
//   RecognitionHarness harness(route, StyleBuilder()
//       .Facts(R"(<Fact id="NameChanged"/>)")
//       .Recognition(R"(<Recognizer id="Name" type="eRTSimple"><Rule>@NameChanged</Rule>)"
//                    R"(</Recognizer>)"));
//   EXPECT_THAT(harness.Run(), ElementsAre("Name (2, 0)-(2, 0) stop 0 {6=2, 13=1,
//   33=0.00621504}"));
//
// Build failures are not test failures: BuildError() holds what the build threw (empty when it
// succeeded), BuildLines() the debugger-output lines the build wrote (facts and recognizers left
// out). A style that does not parse fails the test (ADD_FAILURE).

#include "core/CIdentifiersCache.h"
#include "core/CMyUnkPtr.h"
#include "generator/CFactsAccessIm.h"
#include "generator/CRecognitionResultI.h"
#include "generator/CRecognizerI.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "support/config/StyleBuilder.h"
#include "support/generator/MapRoute.h"

#include <cstdint>
#include <string>
#include <vector>

class CDirConfigFactsI;
class CDirConfigRecognitionI;
class CDirConfigStyleI;

namespace rovadel::test
{
class RecognitionHarness
{
  public:
    RecognitionHarness(MapRoute& route, const StyleBuilder& style);
    // The same over a style of a loaded configuration.
    RecognitionHarness(MapRoute& route, const CMyUnkPtr<CDirConfigStyleI>& style);

    // True when the collection was built.
    bool IsReady() const noexcept { return static_cast<bool>(m_collection); }
    // What the build threw ("" when it did not).
    const std::string& BuildError() const noexcept { return m_buildError; }
    // The debugger-output lines of the build, one entry per line, without the line end.
    const std::vector<std::string>& BuildLines() const noexcept { return m_buildLines; }

    // Runs the collection over the route's current path (events: the run's events flag) and
    // answers every result, one line each, in output order. A run that throws fails the test and
    // answers the line "throws: <what>".
    std::vector<std::string> Run(std::uint32_t events = 1);
    // The results of the last Run (empty before one, or when it threw).
    const CMyUnkPtr<CRecognitionResultCollI>& Results() const noexcept { return m_results; }

    // One result as a line, named by its recognizer's id text (the number when unknown).
    std::string Describe(CRecognitionResultI& result) const;

    const CMyUnkPtr<CFactsAccessIm>& Facts() const noexcept { return m_facts; }
    const CMyUnkPtr<CPathRecognizerI>& Collection() const noexcept { return m_collection; }
    const CMyUnkPtr<CRuleEvaluatorFactory>& Rules() const noexcept { return m_rules; }
    const CMyUnkPtr<CIdentifiersCache>& RecognizerIds() const noexcept { return m_recognizerIds; }
    const CMyUnkPtr<CIdentifiersCache>& OriginIds() const noexcept { return m_originIds; }

  private:
    void Build(const CMyUnkPtr<CDirConfigStyleI>& style);

    MapRoute& m_route;
    CMyUnkPtr<CDirConfigFactsI> m_factsSection;
    CMyUnkPtr<CDirConfigRecognitionI> m_recognition;
    CMyUnkPtr<CRuleEvaluatorFactory> m_rules;
    CMyUnkPtr<CFactsAccessIm> m_facts;
    CMyUnkPtr<CIdentifiersCache> m_recognizerIds;
    CMyUnkPtr<CIdentifiersCache> m_originIds;
    CMyUnkPtr<CPathRecognizerI> m_collection;
    CMyUnkPtr<CRecognitionResultCollI> m_results;
    std::vector<std::string> m_idTexts; // by recognizer number
    std::string m_buildError;
    std::vector<std::string> m_buildLines;
};
} // namespace rovadel::test
