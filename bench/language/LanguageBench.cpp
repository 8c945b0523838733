// Language expressions: parsing an instruction template of 200 characters, and generating a
// sequence of ten pieces (literal words and data text) into one string.

#include "core/CMyUnkWrap.h"
#include "core/Utf16Text.h"
#include "language/CLngExpressionParser.h"
#include "language/CLngStringI.h"
#include "strings/CLngStringGeneratorIm.h"
#include "tokens/CLngStructuralTokens.h"
#include "tokens/CLngTextTokenBase.h"
#include "tokens/CLngTokenResults.h"

#include <benchmark/benchmark.h>

namespace
{

// An instruction template with every kind of term: literal texts, token references with origins
// and arguments, variables, lookups, groups and identifiers.
constexpr const char16_t* kTemplate =
    u"#FirstUpper(#Select(@TurnPhrase(#TurnSide), {ahead})) {onto} (#StreetName.eOTEnd {in} "
    u"#City) #IsEmpty(#Toward, {}, ({toward} #Toward)) {and continue for} #Distance(1) "
    u"{(about} #Time {)} @@Period(@Exit) ALT_NAME2";

void BM_ParseTemplate(benchmark::State& state)
{
    if (Utf16CharCount(kTemplate) < 200)
        state.SkipWithError("the template is shorter than 200 characters");
    CMyUnkPtr<CLngExpressionParser> parser = MakeMyUnk<CLngExpressionParser>();
    for (auto _ : state)
    {
        CMyUnkPtr<CLngExpressionTokenI> root;
        if (!parser->Parse(kTemplate, root))
            state.SkipWithError("the template does not parse");
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetBytesProcessed(state.iterations() * WideTextLength(kTemplate) * 2);
}
BENCHMARK(BM_ParseTemplate);

// A data token with a fixed text, as a street name or distance token would emit it.
class CFixedDataToken : public CLngTextTokenBase
{
  public:
    CFixedDataToken(CMyUnkPtr<CLngTokenResultCache> cache, const char16_t* text)
        : CLngTextTokenBase(std::move(cache)), m_text(text)
    {
    }
    bool GetText(const CLngGenerationContext*, const char16_t*& text) override
    {
        text = m_text;
        return true;
    }

  private:
    const char16_t* m_text;
};

void BM_GenerateTenPieceSequence(benchmark::State& state)
{
    CMyUnkPtr<CLngTokenResultCache> cache = MakeMyUnk<CLngTokenResultCache>();
    CMyUnkPtr<CLngTokenColl> children = MakeMyUnk<CLngTokenColl>();
    const char16_t* literals[] = {u"Turn ", u" onto ", u" toward ", u" and go ", u" for "};
    const char16_t* data[] = {u"left", u"Elm St", u"Downtown", u"north", u"2.5 miles"};
    for (int i = 0; i < 5; ++i)
    {
        children->Add(MakeMyUnk<CLngTokenConstant>(
            MakeMyUnk<CLngTokenResultSimple>(MakeMyUnk<CLngTokenTextIm>(literals[i]), 0u)));
        children->Add(MakeMyUnk<CFixedDataToken>(cache, data[i]));
    }
    CMyUnkPtr<CLngStringGeneratorI> generator =
        MakeMyUnk<CLngStringGeneratorIm>(MakeMyUnk<CLngTokenSequence>(children, 0u));
    for (auto _ : state)
    {
        CMyUnkPtr<CLngStringI> string;
        generator->Generate(nullptr, string);
        benchmark::DoNotOptimize(string->GetText());
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_GenerateTenPieceSequence);

} // namespace
