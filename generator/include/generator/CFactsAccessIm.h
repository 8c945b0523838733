#pragma once

// The facts of a style: one generator per fact yields the fact's occurrences along the route in
// element order, a positions cache per fact keeps them for the route (generated lazily, once), and
// CFactsAccessIm answers the rules, recognizers, instructions and tokens through CFactsAccessI.
//
// A fact with a rule text is evaluated element by element (CSimpleFactGenerator over a
// CRuleBasedFactEvaluator); a fact without one names a built-in fact. Every fact that is left out
// writes one line naming it and the reason to the debugger output.

#include "core/CMyArray.h"
#include "core/CMyIntMap.h"
#include "core/CMyStrMap.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/CFactsAccessI.h"
#include "generator/CTokenEvaluatorI.h"
#include "generator/SideCalculators.h"
#include "route/SPathPosition.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDirConfigFactsI;
class CDirectionsNetworkI;
class CMappedPathBrowser;
class CNamesSetupI;
class CPathI;
class CRuleEvaluatorFactory;

// One occurrence as a generator yields it.
struct SFactOccurrence
{
    std::uint32_t value = kFactNoValue;
    SPathPosition position;
};

// One occurrence as the positions cache answers it.
struct SFactPositionRecord
{
    std::uint32_t occurrence = 0;
    std::uint32_t value = kFactNoValue;
    SPathPosition position;
};

class CFactGeneratorI
{
  public:
    virtual const CMyString& GetName() = 0;
    // Binds the generator to the route and rewinds it.
    virtual void Start(const CMyUnkPtr<CPathI>& path) = 0;
    // Rewinds to the route start, keeping the route.
    virtual void Reset() = 0;
    // The next occurrence in element order; false when the route holds no further one.
    virtual bool Next(SFactOccurrence& occurrence) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CFactGeneratorI() = default;
    CFactGeneratorI(const CFactGeneratorI&) = default;
    CFactGeneratorI& operator=(const CFactGeneratorI&) = default;
    virtual ~CFactGeneratorI() = default;
};

class CFactGeneratorsSetI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // False (pair emptied) when index is not below the count.
    virtual bool GetItem(std::uint32_t index, CMyUnkPtr<CFactGeneratorI>& generator) = 0;
    // The index of the generator called name (exact letters); false when absent.
    virtual bool GetIndex(const char16_t* name, std::uint32_t& index) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CFactGeneratorsSetI() = default;
    CFactGeneratorsSetI(const CFactGeneratorsSetI&) = default;
    CFactGeneratorsSetI& operator=(const CFactGeneratorsSetI&) = default;
    virtual ~CFactGeneratorsSetI() = default;
};

class CFactPositionsI
{
  public:
    virtual void Reset(const CMyUnkPtr<CPathI>& path) = 0;
    // The first occurrence at or after element; false when element is not below the element
    // count or there is none.
    virtual bool FindFirst(std::uint32_t element, SFactPositionRecord& record) = 0;
    // The occurrence after occurrence; false when there is none or occurrence is unknown.
    virtual bool FindNext(std::uint32_t occurrence, SFactPositionRecord& record) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CFactPositionsI() = default;
    CFactPositionsI(const CFactPositionsI&) = default;
    CFactPositionsI& operator=(const CFactPositionsI&) = default;
    virtual ~CFactPositionsI() = default;
};

class CFactEvaluatorI
{
  public:
    // Whether the fact holds at the start of element.
    virtual bool Evaluate(const CMyUnkPtr<CPathI>& path, std::uint32_t element) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CFactEvaluatorI() = default;
    CFactEvaluatorI(const CFactEvaluatorI&) = default;
    CFactEvaluatorI& operator=(const CFactEvaluatorI&) = default;
    virtual ~CFactEvaluatorI() = default;
};

// The data of one occurrence: key to value.
class CFactDataStorage
{
  public:
    CFactDataStorage() = default;
    CFactDataStorage(const CFactDataStorage&) = delete;
    CFactDataStorage& operator=(const CFactDataStorage&) = delete;

    void Set(std::uint32_t key, std::uint32_t value);
    bool Get(std::uint32_t key, std::uint32_t& value) const;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CFactDataStorage() = default;

  private:
    // The facts' own keys (kFactKey...) are kept in place, one bit each telling it is set: a
    // storage is made for most occurrences and holds a key or two. Other keys go to the map.
    static constexpr std::uint32_t kKeptKeys = 8;
    std::uint32_t m_kept[kKeptKeys] = {};
    std::uint32_t m_keptSet = 0;
    CMyIntMap<std::uint32_t> m_values{17, 10};
};

// The data storages of the current route; an occurrence's value is its storage's index here.
class CFactDataCache
{
  public:
    CFactDataCache() = default;
    CFactDataCache(const CFactDataCache&) = delete;
    CFactDataCache& operator=(const CFactDataCache&) = delete;

    // Appends a new storage and answers it with its index.
    CMyUnkPtr<CFactDataStorage> Add(std::uint32_t& index);
    bool Get(std::uint32_t value, std::uint32_t key, std::uint32_t& data) const;
    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_storages.size());
    }
    // Forgets the storages; the room for them stays for the next route.
    void Clear() noexcept { m_storages.clear(); }
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CFactDataCache() = default;

  private:
    std::vector<CMyUnkPtr<CFactDataStorage>> m_storages;
};

class CFactGeneratorsSetIm : public CFactGeneratorsSetI
{
  public:
    CFactGeneratorsSetIm() : m_indexes(17, 10) {}

    // Adds generator unless one of the same name is there (the first wins); answers whether it
    // was added.
    bool Add(const CMyUnkPtr<CFactGeneratorI>& generator);

    std::uint32_t GetCount() override;
    bool GetItem(std::uint32_t index, CMyUnkPtr<CFactGeneratorI>& generator) override;
    bool GetIndex(const char16_t* name, std::uint32_t& index) override;

  private:
    CMyStrMap<std::int32_t> m_indexes;
    CMyArray<CMyUnkPtr<CFactGeneratorI>> m_generators;
};

// The occurrence cache of one fact.
class CFactPositionsIm : public CFactPositionsI
{
  public:
    explicit CFactPositionsIm(CMyUnkPtr<CFactGeneratorI> generator);

    void Reset(const CMyUnkPtr<CPathI>& path) override;
    bool FindFirst(std::uint32_t element, SFactPositionRecord& record) override;
    bool FindNext(std::uint32_t occurrence, SFactPositionRecord& record) override;

    // The number of occurrences generated so far (tests).
    std::uint32_t GetCachedCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_positions.GetSize());
    }

  private:
    bool GenerateOne();
    void Answer(std::int32_t index, SFactPositionRecord& record) const;
    // Whether index is the first cached occurrence whose element is not below element.
    bool IsFirstAtOrAfter(std::int32_t index, std::uint32_t element) const;
    // The first cached occurrence whose element is not below element, searched.
    std::int32_t SearchFirst(std::uint32_t element) const;

    CMyVector<SPathPosition> m_positions;
    CMyVector<std::uint32_t> m_values;
    // m_firstAt[e]: the first cached occurrence whose element is not below e, for every e up to
    // the element of the last one cached (up to the element count once the generator is
    // exhausted); kept while the generator yields its occurrences in element order.
    std::vector<std::int32_t> m_firstAt;
    bool m_inOrder = true;
    CMyUnkPtr<CFactGeneratorI> m_generator;
    std::uint32_t m_lastElement = 0;
    // The last answer of FindFirst (the cached count where none followed).
    std::int32_t m_lastFirst = 0;
    std::uint32_t m_elementCount = 0;
    bool m_ready = false;
    bool m_exhausted = false;
};

// A fact that holds where its evaluator holds, at the start of elements 0 to n - 1.
class CSimpleFactGenerator : public CFactGeneratorI
{
  public:
    CSimpleFactGenerator(CMyString name, CMyUnkPtr<CFactEvaluatorI> evaluator);

    const CMyString& GetName() override { return m_name; }
    void Start(const CMyUnkPtr<CPathI>& path) override;
    void Reset() override;
    bool Next(SFactOccurrence& occurrence) override;

  private:
    CMyString m_name;
    CMyUnkPtr<CFactEvaluatorI> m_evaluator;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_elementCount = 0;
    SPathPosition m_cursor{0, 0.0};
};

// Parses a fact's rule text with no facts access; throws a std::exception when it does not parse.
using FactRuleParser = std::function<CMyUnkPtr<CTokenEvaluatorI>(const CMyString& rule)>;

// A fact that holds where a compiled rule holds.
class CRuleBasedFactEvaluator : public CFactEvaluatorI
{
  public:
    // Parses rule (the parser's exceptions pass through).
    void Init(const FactRuleParser& parser, const CMyString& rule);
    bool Evaluate(const CMyUnkPtr<CPathI>& path, std::uint32_t element) override;

  private:
    CMyUnkPtr<CTokenEvaluatorI> m_rule;
    bool m_initialised = false;
};

// What the built-in facts read: the mapped path browser, the side calculators and the data cache
// (each may be empty).
struct SFactsContext
{
    CMyUnkPtr<CDirectionsNetworkI> network;
    CMyUnkPtr<CMappedPathBrowser> browser;
    CMyUnkPtr<CSideValencyCalcI> sideValency;
    CMyUnkPtr<CStreetSideCalcI> streetSide;
    CMyUnkPtr<CFactDataCache> dataCache;
    CNamesSetupI* names = nullptr;
};

class CFactsAccessIm : public CFactsAccessI
{
  public:
    CFactsAccessIm();

    // Builds the facts of a style's Facts section over network (names: the road-name families
    // of the style's network section, may be null; parser: compiles rule texts).
    void Init(const CMyUnkPtr<CDirectionsNetworkI>& network,
              CDirConfigFactsI* facts,
              CNamesSetupI* names,
              const FactRuleParser& parser);
    // The same, with rules parsed by the generator's rule-evaluator factory (no facts access).
    void Init(const CMyUnkPtr<CDirectionsNetworkI>& network,
              CDirConfigFactsI* facts,
              CNamesSetupI* names,
              const CMyUnkPtr<CRuleEvaluatorFactory>& rules);
    // Builds the positions caches over a set made elsewhere (Init's last step).
    void InitFromSet(const CMyUnkPtr<CFactGeneratorsSetIm>& set);

    const SFactsContext& GetContext() const noexcept { return m_context; }

    bool GetFactIndex(const char16_t* name, std::uint32_t& index) override;
    void Reset(const CMyUnkPtr<CPathI>& path) override;
    bool GetFactValue(std::uint32_t value, std::uint32_t key, std::uint32_t& data) override;
    bool
    FindFactPosition(std::uint32_t element, std::uint32_t fact, SFactPosition& position) override;
    bool FindNextFactPosition(const SFactPosition& current, SFactPosition& next) override;

  private:
    SFactsContext m_context;
    CMyUnkPtr<CFactGeneratorsSetIm> m_set;
    // Held as what they are: the searches call them directly.
    CMyArray<CMyUnkPtr<CFactPositionsIm>> m_positions;
    bool m_initialised = false;
};

// The generator of the built-in fact called id, or an empty reference with the reason in why
// when what it needs is missing or id names no built-in fact.
CMyUnkPtr<CFactGeneratorI>
CreateBuiltInFact(const CMyString& id, const SFactsContext& context, CMyString& why);
// Whether id names a built-in fact.
bool IsBuiltInFact(const CMyString& id) noexcept;

// Writes the line that says fact is left out, and why: a warning when the configuration is at
// fault, else a debug line (ReportItemLeftOut).
void ReportFactLeftOut(const CMyString& fact, const CMyString& why, bool configurationFault);
