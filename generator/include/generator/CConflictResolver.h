#pragma once

// CConflictResolver: applies a style's Conflict rules to every pair of overlapping recognition
// results of one route part (removing, restricting, extending, merging or replacing results) and
// hands the survivors on as a new collection. One resolver per generator, made with
// MakeMyUnk<CConflictResolver>(); its rules are rebuilt after every configuration change:
//
//   resolver->ClearRules();
//   resolver->SetNetwork(network);                         // "LENGTH" for distance thresholds
//   resolver->Init(style's ConflictResolver section, recognizer ids, origin ids);
//   ...
//   CConflictWorkList work;
//   CConflictResolver::BuildWorkList(results, work);
//   resolver->Resolve(work);
//   CConflictResolver::CollectResults(work, resolved);

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/CRecognitionResultI.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CDirConfigConflictResolverI;
class CDirectionsNetworkI;
class CIdentifiersCache;
class CMyUnknownI;

// The Conflict actions (the Conflict's action attribute).
enum EConflictAction : std::uint32_t
{
    eCATRestrictBeginning = 0,
    eCATRestrict = 1,
    eCATExtend = 2,
    eCATMerge = 3,
    eCATRestrictContinuation = 4,
    eCATAbsorb = 5,
    eCATReplacePrimary = 6,
    eCATReplaceSecondary = 7,
    eCATMergeBeginning = 8,
    eCATMergeEnding = 9,
};
inline constexpr std::uint32_t kLastConflictAction = eCATMergeEnding;

// "None" of a rule's result and origin.
inline constexpr std::uint32_t kConflictNone = 0xFFFFFFFFu;
// A rule without a distance threshold.
inline constexpr double kConflictNoThreshold = -1.0;

// Where a merge puts one origin part of the secondary's data: its part from goes to part to.
struct SConflictPartShift
{
    std::uint32_t from = kConflictNone; // origin number
    std::uint32_t to = kConflictNone;   // origin number
};
// The origins named as the positions of an item's later turns, second to fifth.
inline constexpr const char16_t* kTurnPositionOrigins[] = {u"SecondTurn", u"ThirdTurn",
                                                           u"FourthTurn", u"FifthTurn"};
inline constexpr std::uint32_t kTurnPositionCount = 4;

// One configured Conflict.
struct SConflictRule
{
    std::uint32_t primary = 0;   // recognizer number
    std::uint32_t secondary = 0; // recognizer number
    std::uint32_t priority = 0;  // 0: never applies
    EConflictAction action = eCATRestrictBeginning;
    std::uint32_t result = kConflictNone;            // recognizer number
    double distanceThreshold = kConflictNoThreshold; // in the unit of "LENGTH"
    std::uint32_t origin = kConflictNone;            // origin number
    // Where the origin is a turn position (SecondTurn to FifthTurn), the secondary's own turn
    // positions one on from it: its SecondTurn after the origin, its ThirdTurn after that.
    SConflictPartShift shifts[kTurnPositionCount - 1];
};

// One result on the work list. The actions change the copies of the recognizer id and positions;
// results themselves are never changed, an altered one is replaced by a new result.
struct SConflictEntry
{
    CMyUnkPtr<CRecognitionResultI> result;
    std::uint32_t recognizerId = 0;
    SPathPosition begin;
    SPathPosition end;
    std::uint32_t removed = 0;
};

using CConflictWorkList = CMyVector<SConflictEntry>;

class CConflictResolver
{
  public:
    CConflictResolver() noexcept;
    CConflictResolver(const CConflictResolver&) = delete;
    CConflictResolver& operator=(const CConflictResolver&) = delete;

    // Drops every rule (the highest priority stays).
    void ClearRules() noexcept;
    // Keeps the network whose "LENGTH" measures distance thresholds: "Not implemented" when it
    // has no such attribute.
    void SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network);
    // Appends one rule per usable Conflict of the section, in order. A rule whose primary or
    // secondary names no recognizer of recognizerIds is skipped; results take numbers of
    // recognizerIds (new ones for unknown names), origins numbers of originIds. A rule whose
    // origin is a turn position also numbers the later positions. An action above 9 throws
    // "Not implemented".
    void Init(const CMyUnkPtr<CDirConfigConflictResolverI>& section,
              CIdentifiersCache& recognizerIds,
              CIdentifiersCache& originIds);

    // Replaces work with one entry per result of results, in order.
    static void BuildWorkList(const CMyUnkPtr<CRecognitionResultCollI>& results,
                              CConflictWorkList& work);
    // Applies the rules, one pass per priority that a rule carries (0 excepted), ascending. Entries
    // change in place; none is added or deleted.
    void Resolve(CConflictWorkList& work);
    // A new collection of the results of the entries not removed, in work-list order.
    static void CollectResults(const CConflictWorkList& work,
                               CMyUnkPtr<CRecognitionResultCollI>& results);
    // The first entry of the run of consecutive entries that ends at entry i and begins on entry
    // i's begin element.
    static std::uint32_t FindRunStart(std::uint32_t i, const CConflictWorkList& work) noexcept;

    const CMyVector<SConflictRule>& GetRules() const noexcept { return m_rules; }
    std::uint32_t GetHighestPriority() const noexcept { return m_highestPriority; }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CConflictResolver();

  private:
    struct SScan;

    void ResolvePass(CConflictWorkList& work, std::uint32_t priority);
    void ScanEntry(CConflictWorkList& work, std::uint32_t i, std::uint32_t priority);
    void ApplyRules(CConflictWorkList& work,
                    std::uint32_t i,
                    std::uint32_t j,
                    std::uint32_t priority,
                    SScan& scan);
    bool IsWithinThreshold(const SConflictRule& rule,
                           const SConflictEntry& primary,
                           const SConflictEntry& secondary);
    void ExtendOntoTurn(const SConflictRule& rule, SConflictEntry& p, const SConflictEntry& s);
    void MergeBeginningBeyond(const SConflictRule& rule, SConflictEntry& p, SConflictEntry& s);
    static bool SaidBetween(const CConflictWorkList& work,
                            std::uint32_t i,
                            std::uint32_t first,
                            const SPathPosition& before);
    bool ExtendsTo(const SConflictEntry& primary,
                   const SConflictEntry& secondary,
                   std::uint32_t priority);
    void ReportAlternatingIds(const SScan& scan, std::uint32_t priority);
    void IndexRules();
    bool HasRuleFor(std::uint32_t priority,
                    std::uint32_t primary,
                    std::uint32_t secondary) const noexcept;

    CMyVector<SConflictRule> m_rules;
    // The (priority, primary, secondary) of every rule and the (priority, primary) of every
    // extension with a distance threshold, sorted, made at each Resolve: most pairs of entries
    // match no rule, and the rules are many.
    CMyVector<std::uint64_t> m_pairKeys;
    CMyVector<std::uint64_t> m_extensionKeys;
    // The room of the lists of an entry's scan, kept from one scan to the next.
    CMyVector<std::uint32_t> m_scanIds;
    CMyVector<std::uint32_t> m_scanChangers;
    std::uint32_t m_highestPriority = 0;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_lengthAttribute = 0;
    std::uint32_t m_turnAngleAttribute = 0;
    bool m_turnAngleFound = false;
    // The rule sets already reported as alternating in this resolution.
    CMyVector<CMyVector<std::uint32_t>> m_reported;
};
