// Conflict resolution of thousands of overlapping results under dozens of rules: per element of a
// long route a turn, a fork, a name change inside the element and a run over the next three
// elements, of 24 recognizers, with 36 rules of five priorities (restrictions, merges, absorbs and
// extensions, a few of them renaming the primary). The plain pass (work list and collection
// without rules) runs beside it for the ratio.

#include "config/CDirConfigInstructionsI.h"
#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "generator/CConflictResolver.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/Recognizers.h"
#include "model/CDirConfigInstructionsIm.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
// Rules refer to recognizers by name and results by number, so MakeRules, MakeResults and
// MakeResolver must all use this same count.
constexpr std::uint32_t kRecognizers = 24;
constexpr std::uint32_t kRules = 36;

// Makes "R12" from 12. Widening char by char is enough because the digits are ASCII.
std::u16string Name(std::uint32_t k)
{
    std::u16string name = u"R";
    for (const char c : std::to_string(k))
        name += static_cast<char16_t>(c);
    return name;
}

CMyUnkPtr<CDirConfigConflictResolverI> MakeRules()
{
    // Rule k takes entry k % 8, so over 36 rules the first four actions occur five times and the
    // last four four times. The modulus below has to follow the length of this table.
    static const std::uint32_t actions[] = {
        eCATRestrict,    eCATRestrictContinuation, eCATAbsorb, eCATMerge, eCATMergeBeginning,
        eCATMergeEnding, eCATRestrictBeginning,    eCATExtend};
    CMyUnkPtr<CDirConfigConflictResolverIm> section = MakeMyUnk<CDirConfigConflictResolverIm>();
    for (std::uint32_t k = 0; k < kRules; ++k)
    {
        CMyUnkPtr<CDirConfigConflictIm> conflict = MakeMyUnk<CDirConfigConflictIm>();
        // Rule 5 has primary 35 % 24 = R11 and secondary 28 % 24 = R4. The two never coincide:
        // their numbers differ by 2k - 3 before the modulus, which is odd and so no multiple of
        // 24.
        conflict->SetPrimary(Name((k * 7) % kRecognizers).c_str());
        conflict->SetSecondary(Name((k * 5 + 3) % kRecognizers).c_str());
        conflict->SetAction(actions[k % 8]);
        conflict->SetPriority(static_cast<std::int32_t>(1 + k % 5));
        // Holds for rules 4, 13, 22 and 31. Rule 4, for one, has primary R4 and the result name
        // R20 (44 % 24).
        if (k % 9 == 4)
            conflict->SetResult(Name((k * 11) % kRecognizers).c_str());
        section->AddItem(CMyUnkPtr<CDirConfigConflictI>(conflict));
    }
    return CMyUnkPtr<CDirConfigConflictResolverI>(section);
}

CMyUnkPtr<CRecognitionResultCollI> MakeResults(std::uint32_t elements)
{
    CMyUnkPtr<CRecognitionResultColl> results = MakeMyUnk<CRecognitionResultColl>();
    const auto add = [&results](std::uint32_t id, SPathPosition begin, SPathPosition end)
    {
        CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
        // Taken from the id before it is reduced. As 24 is a multiple of 6, a recognizer still has
        // the same category everywhere: ids 5 and 29 both give 6.
        data->SetDouble(kRecAttrCategory, 1 + id % 6);
        data->SetDouble(kRecAttrConnectionRoad, begin.element);
        results->Add(MakeMyUnk<CRecognitionResult>(id % kRecognizers, begin, end, 0,
                                                   CMyUnkPtr<CRecognitionDataI>(data)));
    };
    // Element 10 gets results of recognizers 10, 17, 23 and 5 (29 % 24). The offsets 0, 7, 13 and
    // 19 keep the four distinct at every element, and the results are added in order of their
    // begin position.
    for (std::uint32_t e = 0; e < elements; ++e)
    {
        add(e, SPathPosition(e, 0.0), SPathPosition(e, 0.0));
        add(e + 7, SPathPosition(e, 0.0), SPathPosition(e + 1, 0.0));
        add(e + 13, SPathPosition(e, 0.5), SPathPosition(e, 0.5));
        // Reaches past the elements that follow, so it overlaps their results too. Near the end it
        // passes the last element: with 250 elements the final run ends at 252.
        add(e + 19, SPathPosition(e, 0.5), SPathPosition(e + 3, 0.0));
    }
    return CMyUnkPtr<CRecognitionResultCollI>(results);
}

CMyUnkPtr<CConflictResolver> MakeResolver()
{
    // Names are registered in ascending order and before Init, because the results carry bare
    // numbers from 0 to 23 that have to agree with the IDs this cache gives the rules' names.
    CMyUnkPtr<CIdentifiersCache> ids = MakeMyUnk<CIdentifiersCache>();
    for (std::uint32_t k = 0; k < kRecognizers; ++k)
        ids->GetId(Name(k).c_str());
    CMyUnkPtr<CIdentifiersCache> origins = MakeMyUnk<CIdentifiersCache>();
    CMyUnkPtr<CConflictResolver> resolver = MakeMyUnk<CConflictResolver>();
    resolver->Init(MakeRules(), *ids, *origins);
    return resolver;
}

void BM_ConflictResolution(benchmark::State& state)
{
    const CMyUnkPtr<CRecognitionResultCollI> input =
        MakeResults(static_cast<std::uint32_t>(state.range(0)));
    // The resolver and the input are built once, outside the timing, and serve all the iterations.
    const CMyUnkPtr<CConflictResolver> resolver = MakeResolver();
    std::uint32_t kept = 0;
    for (auto _ : state)
    {
        // Resolve works on the list in place and CollectResults then reads it, so each iteration
        // needs a new list built from the untouched input.
        CConflictWorkList work;
        CConflictResolver::BuildWorkList(input, work);
        resolver->Resolve(work);
        CMyUnkPtr<CRecognitionResultCollI> output;
        CConflictResolver::CollectResults(work, output);
        kept = output->GetCount();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["results"] = static_cast<double>(input->GetCount());
    state.counters["kept"] = static_cast<double>(kept);
    // Throughput is counted in input results, not in those kept: 250 elements give 1000 results
    // per iteration.
    state.SetItemsProcessed(state.iterations() * input->GetCount());
}
// The argument is the number of elements, so the largest case resolves 16000 results.
BENCHMARK(BM_ConflictResolution)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The same work list and collection without a rule: what resolution adds to the stage.
void BM_ConflictResolutionPlainPass(benchmark::State& state)
{
    // The same argument gives the same input as in BM_ConflictResolution, so the gap between the
    // two times is the cost of Resolve.
    const CMyUnkPtr<CRecognitionResultCollI> input =
        MakeResults(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state)
    {
        CConflictWorkList work;
        CConflictResolver::BuildWorkList(input, work);
        CMyUnkPtr<CRecognitionResultCollI> output;
        CConflictResolver::CollectResults(work, output);
        benchmark::DoNotOptimize(output->GetCount());
    }
    state.SetItemsProcessed(state.iterations() * input->GetCount());
}
// These sizes have to stay equal to those of BM_ConflictResolution, or the pairs can no longer be
// compared.
BENCHMARK(BM_ConflictResolutionPlainPass)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);
} // namespace
