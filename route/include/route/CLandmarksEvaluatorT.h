#pragma once

// The seven LANDMARK_* attributes: value sources CLandmarksEvaluatorT<S> over the route's shared
// CLandmarksCache, one selector S per attribute, wrapped in the caching templates, and the
// functions that register them.
//
// | attribute                             | selector                      | template       |
// | "LANDMARK_GUIDANCE_NAME"              | SGuidanceName                 | Str            |
// | "LANDMARK_GUIDANCE_PREPOSITION"       | SGuidancePreposition          | Str            |
// | "LANDMARK_GUIDANCE_PREPOSITION_INDEX" | SGuidancePrepositionPathIndex | Int            |
// | "LANDMARK_PASSAGE"                    | SHasPassageLandmarks          | Int            |
// | "LANDMARK_PASSAGE_NAME"               | SPassageNames                 | StrArray       |
// | "LANDMARK_PASSAGE_POSITION"           | SPassagePositions             | FloatArray     |
// | "LANDMARK_PASSAGE_PREPOSITION"        | SPassagePrepositions          | StrArray       |
//
// The text and integer attributes bind the cache to the path on SetPath; the list attributes
// answer the cache's own lists, valid until the cache is emptied. Clearing any of them empties
// the cache for all seven.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/CLandmarksCache.h"

#include <cstdint>
#include <type_traits>
#include <utility>

class CNetworkAttributeColl;
class CPathI;

struct SGuidanceName
{
    using Value = const char16_t*;
    static Value Get(CLandmarksCache& cache, std::uint32_t i)
    {
        const SElementLandmarks& r = cache.Lookup(ELandmarkMap::Guidance, i);
        return r.names.IsEmpty() ? u"" : r.names[0].GetText();
    }
};

struct SGuidancePreposition
{
    using Value = const char16_t*;
    static Value Get(CLandmarksCache& cache, std::uint32_t i)
    {
        const SElementLandmarks& r = cache.Lookup(ELandmarkMap::Guidance, i);
        return r.prepositions.IsEmpty() ? u"" : r.prepositions[0].GetText();
    }
};

struct SGuidancePrepositionPathIndex
{
    using Value = std::int32_t;
    static Value Get(CLandmarksCache& cache, std::uint32_t i)
    {
        const SElementLandmarks& r = cache.Lookup(ELandmarkMap::Guidance, i);
        return r.pathIndexes.IsEmpty() ? -1 : static_cast<std::int32_t>(r.pathIndexes[0]);
    }
};

struct SHasPassageLandmarks
{
    using Value = std::int32_t;
    static Value Get(CLandmarksCache& cache, std::uint32_t i)
    {
        return cache.Lookup(ELandmarkMap::Passage, i).names.IsEmpty() ? 0 : 1;
    }
};

struct SPassageNames
{
    using Value = const CMyVector<CMyString>*;
    static Value Get(CLandmarksCache& cache, std::uint32_t i)
    {
        return &cache.Lookup(ELandmarkMap::Passage, i).names;
    }
};

struct SPassagePositions
{
    using Value = const CMyVector<double>*;
    static Value Get(CLandmarksCache& cache, std::uint32_t i)
    {
        return &cache.Lookup(ELandmarkMap::Passage, i).positions;
    }
};

struct SPassagePrepositions
{
    using Value = const CMyVector<CMyString>*;
    static Value Get(CLandmarksCache& cache, std::uint32_t i)
    {
        return &cache.Lookup(ELandmarkMap::Passage, i).prepositions;
    }
};

// The value source of one LANDMARK_* attribute: S's value of the shared cache. Created with
// MakeMyUnk<CLandmarksEvaluatorT<S>>(cache).
template <class S> class CLandmarksEvaluatorT
{
    using Value = typename S::Value;

  public:
    explicit CLandmarksEvaluatorT(CMyUnkPtr<CLandmarksCache> cache) : m_cache(std::move(cache)) {}
    CLandmarksEvaluatorT(const CLandmarksEvaluatorT&) = delete;
    CLandmarksEvaluatorT& operator=(const CLandmarksEvaluatorT&) = delete;

    const char16_t* GetString(std::uint32_t i) requires std::is_same_v<Value, const char16_t*>
    {
        return S::Get(*m_cache, i);
    }
    std::int32_t GetInt(std::uint32_t i) requires std::is_same_v<Value, std::int32_t>
    {
        return S::Get(*m_cache, i);
    }
    const CMyVector<CMyString>*GetStringArray(std::uint32_t i) requires std::is_same_v < Value,
        const CMyVector<CMyString>
    * > { return S::Get(*m_cache, i); }
    const CMyVector<double>*GetDoubleArray(std::uint32_t i) requires std::is_same_v < Value, const
        CMyVector<double>
    * > { return S::Get(*m_cache, i); }
    // Binds the shared cache to the path (emptying it).
    void SetPath(const CMyUnkPtr<CPathI>& path) { m_cache->Bind(path); }
    // Empties the shared cache.
    void Clear() { m_cache->Clear(); }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CLandmarksEvaluatorT() = default;

  private:
    CMyUnkPtr<CLandmarksCache> m_cache;
};

// Each creates the value source over cache, wraps it in its template, and appends the attribute
// (usage kind 1 and its value type) with its evaluator to attributes. std::bad_alloc only.
void AddLandmarkGuidanceName(const CMyUnkPtr<CLandmarksCache>& cache,
                             CNetworkAttributeColl& attributes);
void AddLandmarkGuidancePreposition(const CMyUnkPtr<CLandmarksCache>& cache,
                                    CNetworkAttributeColl& attributes);
void AddLandmarkGuidancePrepositionIndex(const CMyUnkPtr<CLandmarksCache>& cache,
                                         CNetworkAttributeColl& attributes);
void AddLandmarkPassage(const CMyUnkPtr<CLandmarksCache>& cache, CNetworkAttributeColl& attributes);
void AddLandmarkPassageName(const CMyUnkPtr<CLandmarksCache>& cache,
                            CNetworkAttributeColl& attributes);
void AddLandmarkPassagePosition(const CMyUnkPtr<CLandmarksCache>& cache,
                                CNetworkAttributeColl& attributes);
void AddLandmarkPassagePreposition(const CMyUnkPtr<CLandmarksCache>& cache,
                                   CNetworkAttributeColl& attributes);
// All seven in the order above.
void AddLandmarkAttributes(const CMyUnkPtr<CLandmarksCache>& cache,
                           CNetworkAttributeColl& attributes);
