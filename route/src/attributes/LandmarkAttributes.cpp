/*
 * Registers the landmark attributes of a network, each pairing a named attribute description with
 * an evaluator that reads from the landmarks cache. The public functions differ in three choices:
 * the selector type, the evaluator template and the value type. AddLandmarkAttribute does the
 * shared work of building and adding the pair. All the attributes added by one
 * AddLandmarkAttributes call are given the same cache.
 */
#include "core/CMyUnkWrap.h"
#include "network/CNetworkAttributeColl.h"
#include "network/CNetworkAttributeIm.h"
#include "route/CAttributeEvalTemplates.h"
#include "route/CLandmarksEvaluatorT.h"
#include "route/CNetworkAttributeI.h"

namespace
{
// Every attribute the factory creates has usage kind 1.
constexpr std::uint32_t kUsageOther = 1;

// S selects what is taken from the cache, and Template wraps that source as the evaluator the
// collection accepts. Template and valueType are passed separately and nothing here checks them
// against each other, so a caller must keep them in step: the integer evaluator with the integer
// type, the string evaluators with text.
template <template <class> class Template, class S>
void AddLandmarkAttribute(const CMyUnkPtr<CLandmarksCache>& cache,
                          CNetworkAttributeColl& attributes,
                          const char16_t* name,
                          std::uint32_t valueType)
{
    CMyUnkPtr<CLandmarksEvaluatorT<S>> source = MakeMyUnk<CLandmarksEvaluatorT<S>>(cache);
    CMyUnkPtr<CAttributeEvalI> evaluator = MakeMyUnk<Template<CLandmarksEvaluatorT<S>>>(source);
    CMyUnkPtr<CNetworkAttributeI> attribute =
        MakeMyUnk<CNetworkAttributeIm>(name, kUsageOther, valueType);
    attributes.Add(attribute, evaluator);
}
} // namespace

void AddLandmarkGuidanceName(const CMyUnkPtr<CLandmarksCache>& cache,
                             CNetworkAttributeColl& attributes)
{
    AddLandmarkAttribute<CAttributeEvalStr, SGuidanceName>(
        cache, attributes, u"LANDMARK_GUIDANCE_NAME", kAttributeValueText);
}

void AddLandmarkGuidancePreposition(const CMyUnkPtr<CLandmarksCache>& cache,
                                    CNetworkAttributeColl& attributes)
{
    AddLandmarkAttribute<CAttributeEvalStr, SGuidancePreposition>(
        cache, attributes, u"LANDMARK_GUIDANCE_PREPOSITION", kAttributeValueText);
}

void AddLandmarkGuidancePrepositionIndex(const CMyUnkPtr<CLandmarksCache>& cache,
                                         CNetworkAttributeColl& attributes)
{
    AddLandmarkAttribute<CAttributeEvalInt, SGuidancePrepositionPathIndex>(
        cache, attributes, u"LANDMARK_GUIDANCE_PREPOSITION_INDEX", kAttributeValueInteger);
}

void AddLandmarkPassage(const CMyUnkPtr<CLandmarksCache>& cache, CNetworkAttributeColl& attributes)
{
    AddLandmarkAttribute<CAttributeEvalInt, SHasPassageLandmarks>(
        cache, attributes, u"LANDMARK_PASSAGE", kAttributeValueInteger);
}

void AddLandmarkPassageName(const CMyUnkPtr<CLandmarksCache>& cache,
                            CNetworkAttributeColl& attributes)
{
    // The array evaluator is registered under plain text, the type of its elements; the value type
    // does not show that there may be several.
    AddLandmarkAttribute<CAttributeEvalStrArray, SPassageNames>(
        cache, attributes, u"LANDMARK_PASSAGE_NAME", kAttributeValueText);
}

void AddLandmarkPassagePosition(const CMyUnkPtr<CLandmarksCache>& cache,
                                CNetworkAttributeColl& attributes)
{
    // Likewise an array of numbers, registered under the double type.
    AddLandmarkAttribute<CAttributeEvalFloatArray, SPassagePositions>(
        cache, attributes, u"LANDMARK_PASSAGE_POSITION", kAttributeValueDouble);
}

void AddLandmarkPassagePreposition(const CMyUnkPtr<CLandmarksCache>& cache,
                                   CNetworkAttributeColl& attributes)
{
    AddLandmarkAttribute<CAttributeEvalStrArray, SPassagePrepositions>(
        cache, attributes, u"LANDMARK_PASSAGE_PREPOSITION", kAttributeValueText);
}

// Each call creates new attributes and does not look for ones already in the collection, so call
// it once per collection.
void AddLandmarkAttributes(const CMyUnkPtr<CLandmarksCache>& cache,
                           CNetworkAttributeColl& attributes)
{
    AddLandmarkGuidanceName(cache, attributes);
    AddLandmarkGuidancePreposition(cache, attributes);
    AddLandmarkGuidancePrepositionIndex(cache, attributes);
    AddLandmarkPassage(cache, attributes);
    AddLandmarkPassageName(cache, attributes);
    AddLandmarkPassagePosition(cache, attributes);
    AddLandmarkPassagePreposition(cache, attributes);
}
