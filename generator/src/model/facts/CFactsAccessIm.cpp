// The facts access, the generators set, the positions caches, the data cache and the configured
// facts.

#include "generator/CFactsAccessIm.h"

#include "config/CDirConfigFactsI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/Recognizers.h"
#include "generator/RuleParseError.h"
#include "platform/win/Crt.h"
#include "platform/win/System.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CMappedPathBrowser.h"
#include "route/CPathI.h"

#include <algorithm>
#include <exception>
#include <string>

namespace
{
bool IsSideChanged(const char16_t* id) { return CMyString(id) == CMyString(u"SideChanged"); }
} // namespace

void ReportFactLeftOut(const CMyString& fact, const CMyString& why, bool configurationFault)
{
    ReportItemLeftOut(u"fact", fact.GetText(), why, configurationFault);
}

// ---- data cache ----

void CFactDataStorage::Set(std::uint32_t key, std::uint32_t value)
{
    // Small keys go into a fixed array, and a bit in m_keptSet records that they are present,
    // because 0 is a valid value. Setting key 2 to 7 writes m_kept[2] and adds bit 4 to the mask.
    // kKeptKeys must not exceed the number of bits in the mask. Setting a key again overwrites it.
    if (key < kKeptKeys)
    {
        m_kept[key] = value;
        m_keptSet |= 1u << key;
        return;
    }
    m_values[key] = value;
}

// On a miss value is left as the caller had it, so the result must be checked first.
bool CFactDataStorage::Get(std::uint32_t key, std::uint32_t& value) const
{
    if (key < kKeptKeys)
    {
        if ((m_keptSet & (1u << key)) == 0)
            return false;
        value = m_kept[key];
        return true;
    }
    const std::uint32_t* found = m_values.FindValue(key);
    if (found == nullptr)
        return false;
    value = *found;
    return true;
}

// The index is the size before the insertion, so the first storage gets 0. The cache and the
// caller share the storage, which lets the generators fill in keys after it was added.
CMyUnkPtr<CFactDataStorage> CFactDataCache::Add(std::uint32_t& index)
{
    CMyUnkPtr<CFactDataStorage> storage = MakeMyUnk<CFactDataStorage>();
    index = static_cast<std::uint32_t>(m_storages.size());
    m_storages.push_back(storage);
    return storage;
}

bool CFactDataCache::Get(std::uint32_t value, std::uint32_t key, std::uint32_t& data) const
{
    // Facts without data carry kFactNoValue and end here, as does an index beyond the storages of
    // the current path.
    if (value == kFactNoValue || value >= GetCount())
        return false;
    return m_storages[value]->Get(key, data);
}

// ---- generators set ----

bool CFactGeneratorsSetIm::Add(const CMyUnkPtr<CFactGeneratorI>& generator)
{
    const CMyString& name = generator->GetName();
    // The first generator of a name wins; a duplicate leaves the set unchanged, and the caller
    // reports it.
    if (m_indexes.FindValue(name.GetText()) != nullptr)
        return false;
    // The place in the array is the fact's index that GetIndex hands out. InitFromSet builds its
    // position caches in the same order, so one index serves both.
    const std::int32_t index = m_generators.Add(generator);
    m_indexes[name.GetText()] = index;
    return true;
}

std::uint32_t CFactGeneratorsSetIm::GetCount()
{
    return static_cast<std::uint32_t>(m_generators.GetSize());
}

bool CFactGeneratorsSetIm::GetItem(std::uint32_t index, CMyUnkPtr<CFactGeneratorI>& generator)
{
    // Clears the output as well, so no generator from an earlier call remains in it.
    if (index >= GetCount())
    {
        generator = nullptr;
        return false;
    }
    generator = m_generators[static_cast<std::int32_t>(index)];
    return true;
}

bool CFactGeneratorsSetIm::GetIndex(const char16_t* name, std::uint32_t& index)
{
    if (name == nullptr)
        return false;
    const std::int32_t* found = m_indexes.FindValue(name);
    if (found == nullptr)
        return false;
    index = static_cast<std::uint32_t>(*found);
    return true;
}

// ---- positions cache ----

CFactPositionsIm::CFactPositionsIm(CMyUnkPtr<CFactGeneratorI> generator)
    : m_generator(std::move(generator))
{
}

// Prepares the cache for a path without producing an occurrence; the searches pull those from the
// generator as they need them. A null path counts as zero elements, for which FindFirst returns
// false.
void CFactPositionsIm::Reset(const CMyUnkPtr<CPathI>& path)
{
    m_positions.Resize(0);
    m_values.Resize(0);
    // For 100 elements this reserves 50 positions and 25 values, and both arrays still grow when
    // more occur.
    m_elementCount = path ? path->GetElementCount() : 0u;
    // Room for count/2 positions and count/4 values (a resize to zero keeps the buffer).
    if (static_cast<std::int32_t>(m_elementCount / 2) > m_positions.GetCapacity())
    {
        m_positions.Resize(static_cast<std::int32_t>(m_elementCount / 2));
        m_positions.Resize(0);
    }
    if (static_cast<std::int32_t>(m_elementCount / 4) > m_values.GetCapacity())
    {
        m_values.Resize(static_cast<std::int32_t>(m_elementCount / 4));
        m_values.Resize(0);
    }
    // With 0 here, the loop in FindFirst asks the generator at least once even for element 0.
    m_lastElement = 0;
    m_lastFirst = 0;
    m_exhausted = false;
    // m_firstAt gives, for each element, the index of the first occurrence at or after it. It is
    // extended as occurrences arrive, for as long as their elements do not decrease.
    m_firstAt.clear();
    m_inOrder = true;
    // Start hands over the path and must come first; Reset then rewinds the generator.
    m_generator->Start(path);
    m_generator->Reset();
    m_ready = true;
}

// Moves one occurrence from the generator into the cache. Once the generator has ended this stays
// false, and Next is not called again until the next Reset.
bool CFactPositionsIm::GenerateOne()
{
    if (!m_ready || m_exhausted)
        return false;
    SFactOccurrence occurrence;
    if (!m_generator->Next(occurrence))
    {
        m_exhausted = true;
        // The elements behind the last occurrence get the number of occurrences as their entry,
        // which means none. With 5 elements and occurrences at 1 and 3, the table goes from 0, 0,
        // 1, 1 to 0, 0, 1, 1, 2.
        if (m_inOrder && m_firstAt.size() < m_elementCount)
            m_firstAt.resize(m_elementCount, m_positions.GetSize());
        return false;
    }
    const std::uint32_t element = occurrence.position.element;
    const std::int32_t index = m_positions.Add(occurrence.position);
    m_values.Add(occurrence.value);
    m_lastElement = element;
    // The count test also keeps m_elementCount - 1 below from wrapping for an empty path.
    if (m_inOrder && m_elementCount > 0)
    {
        // Elements up to this one that no earlier occurrence reached begin here. Only elements
        // below the count are ever asked.
        const std::size_t end = std::min<std::size_t>(element, m_elementCount - 1) + 1;
        // A step back to a lower element ends the use of the table until the next Reset, and
        // FindFirst then searches instead. Several occurrences on one element keep the first one's
        // entry, since the table is already long enough.
        if (index > 0 && m_positions[index - 1].element > element)
            m_inOrder = false;
        else if (m_firstAt.size() < end)
            m_firstAt.resize(end, index);
    }
    return true;
}

// The index must be below the number of cached positions. Positions and values are appended in
// pairs, so the same index fits both.
void CFactPositionsIm::Answer(std::int32_t index, SFactPositionRecord& record) const
{
    record.occurrence = static_cast<std::uint32_t>(index);
    record.value = m_values[index];
    record.position = m_positions[index];
}

// Finds the first occurrence at or after the element, not necessarily on it, so the caller has to
// look at the returned position. With occurrences at 1 and 3, asking for 2 answers with the one at
// 3, and asking for 4 returns false.
bool CFactPositionsIm::FindFirst(std::uint32_t element, SFactPositionRecord& record)
{
    if (!m_ready || element >= m_elementCount)
        return false;
    // Goes on while the newest occurrence is still on the element, not just before it, and so
    // stops at the first one beyond it or at the generator's end.
    while (m_lastElement <= element && GenerateOne())
    {
    }
    // Generation stopped past element or at the end: either way element's entry is known.
    const std::int32_t low =
        m_inOrder && element < m_firstAt.size() ? m_firstAt[element] : SearchFirst(element);
    // Kept even when the table gave the answer, as a starting guess for SearchFirst.
    m_lastFirst = low;
    if (low >= m_positions.GetSize())
        return false;
    Answer(low, record);
    return true;
}

// Returns the number of cached positions when every one of them lies before the element, which
// FindFirst reads as no occurrence.
std::int32_t CFactPositionsIm::SearchFirst(std::uint32_t element) const
{
    // The recognizers ask the elements of a run in order, so the last answer and the one after
    // it are tried first.
    if (IsFirstAtOrAfter(m_lastFirst, element))
        return m_lastFirst;
    if (IsFirstAtOrAfter(m_lastFirst + 1, element))
        return m_lastFirst + 1;
    const auto below = [element](const SPathPosition& p) { return p.element < element; };
    return static_cast<std::int32_t>(
        std::partition_point(m_positions.begin(), m_positions.end(), below) - m_positions.begin());
}

// Tests whether index splits the positions into those before the element and those from it on. For
// positions 1 and 3 and element 2, index 1 fits, because 1 < 2 and 3 >= 2. An index equal to the
// size is allowed and means none; the bounds come first because the caller's guess plus one can
// exceed them.
bool CFactPositionsIm::IsFirstAtOrAfter(std::int32_t index, std::uint32_t element) const
{
    const std::int32_t size = m_positions.GetSize();
    return index >= 0 && index <= size &&
           (index == 0 || m_positions[index - 1].element < element) &&
           (index == size || m_positions[index].element >= element);
}

bool CFactPositionsIm::FindNext(std::uint32_t occurrence, SFactPositionRecord& record)
{
    // The occurrence must be one already cached since the last Reset, such as one returned by
    // either search.
    if (!m_ready || occurrence >= GetCachedCount())
        return false;
    const std::int32_t next = static_cast<std::int32_t>(occurrence) + 1;
    // If a later element is already cached, so is the following occurrence, and nothing has to be
    // generated. Otherwise the generator runs until index next exists: with 2 cached and
    // occurrence 1 given, one more is pulled.
    if (m_positions[static_cast<std::int32_t>(occurrence)].element >= m_lastElement)
    {
        while (m_positions.GetSize() <= next && GenerateOne())
        {
        }
    }
    if (next >= m_positions.GetSize())
        return false;
    Answer(next, record);
    return true;
}

// ---- configured facts ----

CSimpleFactGenerator::CSimpleFactGenerator(CMyString name, CMyUnkPtr<CFactEvaluatorI> evaluator)
    : m_name(std::move(name)), m_evaluator(std::move(evaluator))
{
}

// The path is kept because the evaluator needs it for each element. A null path leaves no
// elements, so Next returns false at once.
void CSimpleFactGenerator::Start(const CMyUnkPtr<CPathI>& path)
{
    m_path = path;
    m_elementCount = path ? path->GetElementCount() : 0u;
    m_cursor = SPathPosition{0, 0.0};
}

void CSimpleFactGenerator::Reset() { m_cursor = SPathPosition{0, 0.0}; }

bool CSimpleFactGenerator::Next(SFactOccurrence& occurrence)
{
    // Elements below the count only: index n is no path element, and (n, 0.0) is the end of
    // the last element.
    while (m_cursor.element < m_elementCount)
    {
        const std::uint32_t element = m_cursor.element;
        // Advances before the evaluation, so that the call after a match resumes at the following
        // element instead of reporting the same one again.
        m_cursor.element = element + 1;
        if (m_evaluator->Evaluate(m_path, element))
        {
            // An evaluator answers just yes or no, so there is no data to store, and GetFactValue
            // returns false for such an occurrence.
            occurrence.value = kFactNoValue;
            occurrence.position = SPathPosition{element, 0.0};
            return true;
        }
    }
    return false;
}

// An exception from the parser passes to the caller, which leaves the fact out. A null rule does
// not throw; the fact then stays in the set but never occurs.
void CRuleBasedFactEvaluator::Init(const FactRuleParser& parser, const CMyString& rule)
{
    m_rule = parser(rule);
    m_initialised = static_cast<bool>(m_rule);
}

bool CRuleBasedFactEvaluator::Evaluate(const CMyUnkPtr<CPathI>& path, std::uint32_t element)
{
    if (!m_initialised)
        return false;
    // Element 0 has no predecessor, so its rule sees 0xFFFFFFFF as the previous index and must not
    // use it as an element.
    const SPathPosition previous{element == 0 ? 0xFFFFFFFFu : element - 1, 0.0};
    const SPathPosition current{element, 0.0};
    // The context points at the two local positions, so a rule may use it during the call but must
    // not keep it.
    SRuleContext context;
    context.previous = &previous;
    context.current = &current;
    context.path = path.Get();
    return m_rule->Evaluate(context);
}

// ---- facts access ----

CFactsAccessIm::CFactsAccessIm() = default;

// Builds everything in order of dependence: the context, the browser, the calculators, then the
// generators and their position caches. A fact that cannot be built is reported and left out, and
// the rest go on.
void CFactsAccessIm::Init(const CMyUnkPtr<CDirectionsNetworkI>& network,
                          CDirConfigFactsI* facts,
                          CNamesSetupI* names,
                          const FactRuleParser& parser)
{
    m_context = SFactsContext{};
    m_context.network = network;
    m_context.names = names;
    // Must exist before any built-in fact is created, because the generators copy the pointer from
    // the context.
    m_context.dataCache = MakeMyUnk<CFactDataCache>();

    const std::uint32_t count = facts != nullptr ? facts->GetCount() : 0u;
    // SideChanged is looked for in a pass of its own, since the filter and the calculators depend
    // on it. A RightStreetSide listed before it therefore still finds its calculator.
    bool sideChanged = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirConfigFactI> fact;
        facts->GetItem(static_cast<std::int32_t>(i), fact);
        if (fact && IsSideChanged(fact->GetId()))
            sideChanged = true;
    }

    std::uint32_t roadGroup = 0;
    if (network && network->FindAttribute(u"ROADGROUP", roadGroup))
    {
        m_context.browser = MakeMyUnk<CMappedPathBrowser>();
        m_context.browser->Bind(network, roadGroup);
        // The facts share one browser, so configuring SideChanged also sets the filter that
        // applies to the entries used by Intersection.
        m_context.browser->SetFilter(sideChanged ? &CMappedPathBrowser::AcceptEveryElement
                                                 : &CMappedPathBrowser::NeedsMappingFilter);
    }
    if (sideChanged)
    {
        // The street side calculator takes the side valency calculator and the browser, so it
        // comes last and is not created when either is missing.
        m_context.sideValency = CSideValencyCalcIm::Create(network);
        if (m_context.browser && m_context.sideValency)
            m_context.streetSide =
                CStreetSideCalcIm::Create(network, m_context.sideValency, m_context.browser);
    }

    CMyUnkPtr<CFactGeneratorsSetIm> set = MakeMyUnk<CFactGeneratorsSetIm>();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirConfigFactI> fact;
        facts->GetItem(static_cast<std::int32_t>(i), fact);
        if (!fact)
            continue;
        const CMyString id(fact->GetId());
        const char16_t* rule = fact->GetRule();
        CMyUnkPtr<CFactGeneratorI> generator;
        // The rule decides, not the name: a fact with a rule is evaluated by that rule even if its
        // id is that of a built-in fact.
        if (rule == nullptr || rule[0] == u'\0')
        {
            CMyString why;
            generator = CreateBuiltInFact(id, m_context, why);
            if (!generator)
            {
                // A built-in fact fails for what the network lacks; an unknown name is the
                // configuration's fault.
                ReportFactLeftOut(id, why, !IsBuiltInFact(id));
                continue;
            }
        }
        else
        {
            CMyUnkPtr<CRuleBasedFactEvaluator> evaluator = MakeMyUnk<CRuleBasedFactEvaluator>();
            try
            {
                evaluator->Init(parser, CMyString(rule));
            }
            catch (const std::bad_alloc&)
            {
                // Running out of memory is no fault of the rule, so it ends the whole Init. This
                // handler must stand before the one for std::exception, from which std::bad_alloc
                // derives.
                throw;
            }
            catch (const CRuleParseError& error)
            {
                // An error at column 7 with reason 2 reads "rule error at column 7 (reason 2)".
                const std::string text =
                    "rule error at column " + std::to_string(error.GetColumn()) + " (reason " +
                    std::to_string(static_cast<std::uint32_t>(error.GetReason())) + ")";
                ReportFactLeftOut(id, CMyString(rovadel::crt::Utf8ToUtf16(text).c_str()), true);
                continue;
            }
            catch (const std::exception& error)
            {
                const std::u16string reason = rovadel::crt::Utf8ToUtf16(error.what());
                ReportFactLeftOut(id, CMyString(reason.c_str()), true);
                continue;
            }
            generator = MakeMyUnk<CSimpleFactGenerator>(id, evaluator);
        }
        // Of two facts with the same id, the one listed first is kept.
        if (!set->Add(generator))
            ReportFactLeftOut(id, CMyString(u"an earlier fact has the same id"), true);
    }
    InitFromSet(set);
}

void CFactsAccessIm::Init(const CMyUnkPtr<CDirectionsNetworkI>& network,
                          CDirConfigFactsI* facts,
                          CNamesSetupI* names,
                          const CMyUnkPtr<CRuleEvaluatorFactory>& rules)
{
    Init(network, facts, names,
         [&rules](const CMyString& rule)
         {
             // Checked when a rule is parsed, so a configuration with built-in facts alone can do
             // without a factory.
             EnsureImplemented(static_cast<bool>(rules));
             CMyUnkPtr<CTokenEvaluatorI> result;
             // The facts access is passed empty, because the facts are still being built at this
             // point.
             rules->ParseRuleExpression(rule, CMyUnkPtr<CFactsAccessI>(), result);
             return result;
         });
}

void CFactsAccessIm::InitFromSet(const CMyUnkPtr<CFactGeneratorsSetIm>& set)
{
    // A cache made by Init is kept, since its generators already write to it; replacing it would
    // cut GetFactValue off from their data.
    if (!m_context.dataCache)
        m_context.dataCache = MakeMyUnk<CFactDataCache>();
    m_set = set;
    // Rebuilt from scratch, so that the cache at index i belongs to the generator at index i of
    // the set. A null set leaves no facts, and the searches then return false.
    m_positions.RemoveAll();
    const std::uint32_t count = m_set ? m_set->GetCount() : 0u;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CFactGeneratorI> generator;
        m_set->GetItem(i, generator);
        m_positions.Add(MakeMyUnk<CFactPositionsIm>(generator));
    }
    m_initialised = true;
}

bool CFactsAccessIm::GetFactIndex(const char16_t* name, std::uint32_t& index)
{
    return m_set && m_set->GetIndex(name, index);
}

// Must run for each new path before any search. The browser is built first, because the generators
// read its entry count when the position caches start them.
void CFactsAccessIm::Reset(const CMyUnkPtr<CPathI>& path)
{
    if (m_context.browser)
        m_context.browser->Build(path);
    if (m_context.sideValency)
        m_context.sideValency->Reset();
    if (m_context.streetSide)
        m_context.streetSide->Reset(path);
    for (CMyUnkPtr<CFactPositionsIm>& positions : m_positions)
        positions->Reset(path);
    // Clearing last loses nothing, as the position caches only start their generators here and ask
    // for no occurrence. Values from the previous path have been dropped along with their
    // positions.
    m_context.dataCache->Clear();
}

bool CFactsAccessIm::GetFactValue(std::uint32_t value, std::uint32_t key, std::uint32_t& data)
{
    return m_context.dataCache && m_context.dataCache->Get(value, key, data);
}

// The fact is an index from GetFactIndex. The occurrence found may lie on a later element than the
// one asked for, and position is written only on success.
bool CFactsAccessIm::FindFactPosition(std::uint32_t element,
                                      std::uint32_t fact,
                                      SFactPosition& position)
{
    if (fact >= static_cast<std::uint32_t>(m_positions.GetSize()))
        return false;
    SFactPositionRecord record;
    // Called as the class's own: no wrapper overrides the searches.
    if (!m_positions[static_cast<std::int32_t>(fact)]->CFactPositionsIm::FindFirst(element, record))
        return false;
    position.occurrence = record.occurrence;
    position.fact = fact;
    position.value = record.value;
    position.position = record.position;
    return true;
}

bool CFactsAccessIm::FindNextFactPosition(const SFactPosition& current, SFactPosition& next)
{
    if (current.fact >= static_cast<std::uint32_t>(m_positions.GetSize()))
        return false;
    // All that is needed from current is read before next is written, so both may be the same
    // object when a caller steps through the occurrences.
    const std::uint32_t fact = current.fact;
    SFactPositionRecord record;
    if (!m_positions[static_cast<std::int32_t>(fact)]->CFactPositionsIm::FindNext(
            current.occurrence, record))
        return false;
    next.occurrence = record.occurrence;
    next.fact = fact;
    next.value = record.value;
    next.position = record.position;
    return true;
}
