/*
 * Builds the recognizers of a style over a MapRoute and runs them on the route's path, giving each
 * result as one line of text. Both constructors end in Build, which creates the fact access and
 * the recognizers and keeps the error text and debug output of that step. Run reads the route's
 * path at the time of the call, so Walk or Solve must come first. Describe then replaces
 * recognizer numbers with the ids from the style.
 */
#include "support/generator/RecognitionHarness.h"

#include "config/CDirConfigFactsI.h"
#include "config/CDirConfigI.h"
#include "config/DirectionsConfigFiles.h"
#include "core/CMyUnkWrap.h"
#include "generator/Recognizers.h"
#include "platform/win/System.h"
#include "support/generator/RecognitionFakes.h"
#include "support/platform/TempFolder.h"

#include <exception>
#include <gtest/gtest.h>

namespace rovadel::test
{
namespace
{
// Splits at line feeds and converts each piece to UTF-8. Empty lines in the middle are kept, but a
// final line feed adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::u16string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        lines.push_back(ToUtf8(std::u16string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}
} // namespace

RecognitionHarness::RecognitionHarness(MapRoute& route, const StyleBuilder& style) : m_route(route)
{
    TempFolder folder;
    const std::string path =
        folder.Write("directions.xml", DirectionsFileBuilder().Style(style).Build()).string();
    const std::u16string wide = ToUtf16(path);
    CMyUnkPtr<CDirConfigStylesI> styles;
    std::vector<SDirConfigParseError> errors;
    try
    {
        ParseStylesFile(wide.c_str(), styles, &errors);
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << "the style does not parse: " << error.what();
        return;
    }
    // Parse errors fail the test but do not end the setup; a default style that was still read is
    // built.
    if (!errors.empty())
        ADD_FAILURE() << "the style has " << errors.size() << " error(s)";
    CMyUnkPtr<CDirConfigStyleI> chosen;
    if (styles)
        styles->GetDefaultStyle(chosen);
    if (!chosen)
    {
        ADD_FAILURE() << "the style file has no default style";
        return;
    }
    Build(chosen);
}

RecognitionHarness::RecognitionHarness(MapRoute& route, const CMyUnkPtr<CDirConfigStyleI>& style)
    : m_route(route)
{
    if (!style)
    {
        ADD_FAILURE() << "no style";
        return;
    }
    Build(style);
}

// Both the facts and the recognizers get the same network, names and rule factory, so the facts
// must be set up before the recognizers that use them.
void RecognitionHarness::Build(const CMyUnkPtr<CDirConfigStyleI>& chosen)
{
    chosen->GetFacts(m_factsSection);
    chosen->GetRecognition(m_recognition);

    const CMyUnkPtr<CDirectionsNetworkI> network = m_route.NetworkPtr();
    const CMyUnkPtr<CNamesSetupI> names = m_route.Names();
    m_rules = CreateRuleEvaluatorFactory(network, names);
    m_recognizerIds = MakeMyUnk<CIdentifiersCache>();
    m_originIds = MakeMyUnk<CIdentifiersCache>();
    // Must exist before the build starts, since its text is read afterwards as the build's debug
    // lines.
    rovadel::win::DebugOutputCapture capture;
    try
    {
        m_facts = MakeMyUnk<CFactsAccessIm>();
        m_facts->Init(network, m_factsSection.Get(), names.Get(), m_rules);
        CMyUnkPtr<CPathRecognizerI> collection;
        BuildRecognizerColl(network, names, CMyUnkPtr<CFactsAccessI>(m_facts), m_recognition,
                            m_recognizerIds, m_originIds, m_rules, collection);
        m_collection = collection;
    }
    catch (const std::exception& error)
    {
        // A failed build is only stored here, so a test can expect one. m_collection stays empty,
        // and Run reports the stored text.
        m_buildError = error.what();
    }
    m_buildLines = SplitLines(capture.Text());
    const std::uint32_t count = m_recognition ? m_recognition->GetCount() : 0;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        CMyUnkPtr<CDirConfigRecognizerI> item;
        m_recognition->GetItem(static_cast<std::int32_t>(k), item);
        std::uint32_t number = 0;
        if (!item || !m_recognizerIds->Find(item->GetId(), number))
            continue;
        // The table is indexed by recognizer number, so number 3 in an empty table grows it to
        // four entries. Numbers without an id keep an empty text.
        if (m_idTexts.size() <= number)
            m_idTexts.resize(number + 1);
        m_idTexts[number] = ToUtf8(item->GetId() != nullptr ? item->GetId() : u"");
    }
}

std::vector<std::string> RecognitionHarness::Run(std::uint32_t events)
{
    // Clears the old results first, so a run that fails does not leave those of an earlier run
    // behind.
    m_results = nullptr;
    if (!m_collection)
    {
        ADD_FAILURE() << "no recognizer collection: " << m_buildError;
        return {};
    }
    const CMyUnkPtr<CPathI> path = m_route.Path();
    CMyUnkPtr<CRecognitionResultCollI> results;
    try
    {
        // The facts are reset to this path before recognition, because the path may have changed
        // since the last run.
        m_facts->Reset(path);
        m_collection->Recognize(path, nullptr, results, events);
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << "the run throws: " << error.what();
        // The exception also comes back as a line, so a comparison with expected lines shows its
        // text.
        return {std::string("throws: ") + error.what()};
    }
    m_results = results;
    std::vector<std::string> lines;
    if (!results)
        return lines;
    CMyUnkPtr<CRecognitionResultI> result;
    for (std::uint32_t k = 0; k < results->GetCount(); ++k)
        if (results->GetItem(result, k))
            lines.push_back(Describe(*result));
    return lines;
}

// Swaps the leading number for the id, up to the first space. If number 3 has the id "turn", "3
// (2, 0)-(2, 0) stop 1 {5=1}" becomes "turn (2, 0)-(2, 0) stop 1 {5=1}". Without a known id the
// number stays.
std::string RecognitionHarness::Describe(CRecognitionResultI& result) const
{
    std::string line = DescribeResult(result);
    const std::uint32_t number = result.GetRecognizerId();
    if (number < m_idTexts.size() && !m_idTexts[number].empty())
        line = m_idTexts[number] + line.substr(line.find(' '));
    return line;
}
} // namespace rovadel::test
