/*
 * Answers a directions network's requests from lists that a test fills in beforehand, with no real
 * network behind it. Setters store entries in maps keyed by element index, or by a pair such as
 * element and attribute index, and the request methods look the same keys up. Value requests go
 * through ValueOf, which counts and checks them. Setters check nothing, so a test may list values
 * before the elements exist; the checks come when a value is read. ResetCaches and SetRoute clear
 * the records but leave the maps, so whatever was listed for index 0 then applies to the new
 * element 0.
 */
#include "support/route/FakeDirectionsNetwork.h"

#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "network/CNetworkAttributeIm.h"

namespace rovadel::test
{
namespace
{

// Setters take std::vector for the test's convenience, while the list requests hand out pointers
// to CMyVector, so the items are copied over in order.
template <class T> CMyVector<T> VectorOf(const std::vector<T>& items)
{
    CMyVector<T> out;
    for (const T& item : items)
        out.Add(item);
    return out;
}

// Walks a fixed list of element indices once, front to back; nothing here rewinds it, so a second
// pass needs a new browser from the network.
class ElementsBrowser : public CNetElementsBrowserI
{
  public:
    explicit ElementsBrowser(std::vector<std::uint32_t> elements) : m_elements(std::move(elements))
    {
    }
    bool Next(std::uint32_t& element) override
    {
        // At the end the caller's variable keeps its last value, so only the returned bool tells
        // that the list is used up. An empty list answers false on the first call.
        if (m_next >= m_elements.size())
            return false;
        element = m_elements[m_next++];
        return true;
    }

  private:
    std::vector<std::uint32_t> m_elements;
    std::size_t m_next = 0;
};

// The counterpart of ElementsBrowser for pairs: one Next call gives both the edge and the
// junction, so the two cannot get out of step.
class AdjacencyBrowser : public CAdjBrowserI
{
  public:
    explicit AdjacencyBrowser(std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs)
        : m_pairs(std::move(pairs))
    {
    }
    bool Next(std::uint32_t& edge, std::uint32_t& junction) override
    {
        if (m_next >= m_pairs.size())
            return false;
        edge = m_pairs[m_next].first;
        junction = m_pairs[m_next].second;
        ++m_next;
        return true;
    }

  private:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_pairs;
    std::size_t m_next = 0;
};

} // namespace

SNetworkElement
EdgeRecord(std::uint32_t elementId, std::uint32_t along, double fromFraction, double toFraction)
{
    SNetworkElement record;
    record.kind = kElementKindEdge;
    record.elementId = elementId;
    record.along = along;
    record.fromFraction = fromFraction;
    record.toFraction = toFraction;
    return record;
}

SNetworkElement JunctionRecord(std::uint32_t elementId)
{
    // Only kind and id are set; along and the fractions keep whatever SNetworkElement starts with.
    SNetworkElement record;
    record.kind = kElementKindJunction;
    record.elementId = elementId;
    return record;
}

SNetworkElement TurnRecord(std::uint32_t elementId)
{
    SNetworkElement record;
    record.kind = kElementKindTurn;
    record.elementId = elementId;
    return record;
}

// The collection is made once here because AddAttribute, ValueOf and the attribute requests use it
// without a null check.
FakeDirectionsNetwork::FakeDirectionsNetwork() : m_attributes(MakeMyUnk<CNetworkAttributeColl>()) {}

std::uint32_t FakeDirectionsNetwork::AddRecord(const SNetworkElement& record)
{
    m_records.push_back(record);
    // The index is the position in m_records, so it holds until ResetCaches or SetRoute clears
    // them; the first record added gets 0.
    return static_cast<std::uint32_t>(m_records.size() - 1);
}

std::uint32_t FakeDirectionsNetwork::AddAttribute(const char16_t* name,
                                                  std::uint32_t valueType,
                                                  std::uint32_t usageKind)
{
    // The constructor takes usageKind before valueType, the reverse of this method's own
    // parameters. The evaluator is an empty pointer, since values come from m_values and not from
    // evaluating anything.
    m_attributes->Add(MakeMyUnk<CNetworkAttributeIm>(name, usageKind, valueType),
                      CMyUnkPtr<CAttributeEvalI>());
    return m_attributes->GetCount() - 1;
}

void FakeDirectionsNetwork::SetDouble(std::uint32_t i, std::uint32_t a, double value)
{
    // The map's operator makes the entry if it is missing, and the entry holds a field for each
    // value type. Setting one field leaves the others alone, so after only SetInt(0, 2, 4) a
    // GetDoubleValue(0, 2) finds the entry and gives 0.0.
    m_values[{i, a}].number = value;
}

void FakeDirectionsNetwork::SetInt(std::uint32_t i, std::uint32_t a, std::int32_t value)
{
    // The status is not touched: it stays 0 for a new entry, or keeps what an earlier
    // SetNullableInt stored for the same pair.
    m_values[{i, a}].integer = value;
}

void FakeDirectionsNetwork::SetNullableInt(std::uint32_t i,
                                           std::uint32_t a,
                                           std::int32_t value,
                                           std::uint32_t status)
{
    Value& v = m_values[{i, a}];
    v.integer = value;
    v.status = status;
}

void FakeDirectionsNetwork::SetString(std::uint32_t i, std::uint32_t a, std::u16string text)
{
    // The text is passed as a null-terminated string, so characters after an embedded null would
    // be lost.
    m_values[{i, a}].text = text.c_str();
}

void FakeDirectionsNetwork::SetShape(std::uint32_t i, std::uint32_t a, CMyUnkPtr<CDirShapeI> shape)
{
    m_values[{i, a}].shape = std::move(shape);
}

void FakeDirectionsNetwork::SetDoubleList(std::uint32_t i,
                                          std::uint32_t a,
                                          std::vector<double> values)
{
    m_values[{i, a}].doubles = VectorOf(values);
}

void FakeDirectionsNetwork::SetStringList(std::uint32_t i,
                                          std::uint32_t a,
                                          std::vector<std::u16string> texts)
{
    CMyVector<CMyString> out;
    for (const std::u16string& text : texts)
        out.Add(CMyString(text.c_str()));
    m_values[{i, a}].texts = std::move(out);
}

void FakeDirectionsNetwork::SetCovered(std::uint32_t i, std::vector<std::uint32_t> covered)
{
    m_covered[i] = std::move(covered);
}

void FakeDirectionsNetwork::SetEdgeJunctions(std::uint32_t i, std::uint32_t from, std::uint32_t to)
{
    m_edgeJunctions[i] = {from, to};
}

void FakeDirectionsNetwork::SetAdjacencies(
    std::uint32_t i,
    std::uint32_t atToEnd,
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs)
{
    // Each end of an element has its own list, and a second call for the same end replaces the
    // first list instead of adding to it.
    m_adjacencies[{i, atToEnd}] = std::move(pairs);
}

void FakeDirectionsNetwork::SetEdgeTurns(std::uint32_t i, std::vector<std::uint32_t> turns)
{
    m_turns[i] = std::move(turns);
}

void FakeDirectionsNetwork::SetResolved(std::uint32_t i, const SNetworkElement& enclosing)
{
    m_resolved[i] = enclosing;
}

void FakeDirectionsNetwork::CheckElement(std::uint32_t i) const
{
    EnsureImplemented(i < m_records.size());
}

FakeDirectionsNetwork::Value& FakeDirectionsNetwork::ValueOf(std::uint32_t i, std::uint32_t a)
{
    // Counted before the checks, so a request that then throws is included in ValueRequests.
    ++m_valueRequests;
    EnsureImplemented(a < m_attributes->GetCount());
    CheckElement(i);
    const auto found = m_values.find({i, a});
    // Uses find and not the map's operator, which would quietly make a default entry and hide that
    // the test forgot to list this value.
    EnsureImplemented(found != m_values.end());
    // Map entries do not move when others are added, so the list pointers made from this reference
    // stay usable while a test lists more values.
    return found->second;
}

void FakeDirectionsNetwork::GetRouteElement(std::uint32_t i, SNetworkElement& record)
{
    CheckElement(i);
    record = m_records[i];
}

std::uint32_t FakeDirectionsNetwork::FindElement(const SNetworkElement& record,
                                                 std::uint32_t& index)
{
    // The first equal record wins, so if AddRecord was given the same record twice the lower index
    // is answered. IsSameNetworkElement decides what counts as equal.
    for (std::size_t k = 0; k < m_records.size(); ++k)
        if (IsSameNetworkElement(m_records[k], record))
        {
            index = static_cast<std::uint32_t>(k);
            return index;
        }
    // An unknown record becomes a new element, so this lookup can raise GetRecordCount. With three
    // records and no match, the new one gets index 3.
    index = AddRecord(record);
    return index;
}

std::uint32_t FakeDirectionsNetwork::GetAttributeCount() { return m_attributes->GetCount(); }

bool FakeDirectionsNetwork::GetAttribute(std::uint32_t a, CMyUnkPtr<CNetworkAttributeI>& attribute)
{
    // The index is checked before GetEntry, and a false answer leaves the caller's pointer as it
    // was.
    if (a >= m_attributes->GetCount())
        return false;
    attribute = m_attributes->GetEntry(a).attribute;
    return true;
}

bool FakeDirectionsNetwork::FindAttribute(const char16_t* name, std::uint32_t& a)
{
    return m_attributes->FindByName(name, a);
}

double FakeDirectionsNetwork::GetDoubleValue(std::uint32_t i, std::uint32_t a)
{
    return ValueOf(i, a).number;
}

std::int32_t
FakeDirectionsNetwork::GetNullableIntValue(std::uint32_t i, std::uint32_t a, std::uint32_t& status)
{
    const Value& v = ValueOf(i, a);
    status = v.status;
    return v.integer;
}

std::int32_t FakeDirectionsNetwork::GetIntValue(std::uint32_t i, std::uint32_t a)
{
    return ValueOf(i, a).integer;
}

const char16_t* FakeDirectionsNetwork::GetStringValue(std::uint32_t i, std::uint32_t a)
{
    const Value& v = ValueOf(i, a);
    // An entry made by another setter has no text; the caller then gets an empty string and never
    // a null pointer from that case.
    return v.text.IsNull() ? u"" : v.text.GetText();
}

CMyUnkPtr<CDirShapeI> FakeDirectionsNetwork::GetShapeValue(std::uint32_t i, std::uint32_t a)
{
    return ValueOf(i, a).shape;
}

const CMyVector<double>* FakeDirectionsNetwork::GetDoubleListValue(std::uint32_t i, std::uint32_t a)
{
    return &ValueOf(i, a).doubles;
}

void FakeDirectionsNetwork::GetReservedValue(std::uint32_t, std::uint32_t)
{
    ThrowNotImplemented();
}

const CMyVector<CMyString>* FakeDirectionsNetwork::GetStringListValue(std::uint32_t i,
                                                                      std::uint32_t a)
{
    return &ValueOf(i, a).texts;
}

void FakeDirectionsNetwork::GetEdgeJunctions(std::uint32_t i,
                                             std::uint32_t& from,
                                             std::uint32_t& to)
{
    const auto found = m_edgeJunctions.find(i);
    // Junctions have no default answer, so an edge without them fails here. The check is Ensure,
    // not the EnsureImplemented used for values.
    Ensure(found != m_edgeJunctions.end());
    from = found->second.first;
    to = found->second.second;
}

bool FakeDirectionsNetwork::GetAdjacencies(std::uint32_t i,
                                           std::uint32_t atToEnd,
                                           std::uint32_t,
                                           CMyUnkPtr<CAdjBrowserI>& browser)
{
    CheckElement(i);
    const auto found = m_adjacencies.find({i, atToEnd});
    // An element with no listed pairs still gets a browser, an empty one, and the answer true. The
    // browser holds its own copy of the list, so a later SetAdjacencies does not disturb a walk in
    // progress.
    browser = MakeMyUnk<AdjacencyBrowser>(
        found != m_adjacencies.end() ? found->second
                                     : std::vector<std::pair<std::uint32_t, std::uint32_t>>());
    return true;
}

bool FakeDirectionsNetwork::GetAdjacenciesEx(std::uint32_t i,
                                             std::uint32_t,
                                             std::uint32_t atToEnd,
                                             std::uint32_t restricted,
                                             CMyUnkPtr<CAdjBrowserI>& browser)
{
    // The source id is ignored, and atToEnd moves from third place to second in the call; both are
    // plain integers, so the compiler would not notice a swap.
    return GetAdjacencies(i, atToEnd, restricted, browser);
}

bool FakeDirectionsNetwork::GetCoveredElements(std::uint32_t i,
                                               CMyUnkPtr<CNetElementsBrowserI>& browser)
{
    const auto found = m_covered.find(i);
    // Having no list differs from an empty list here: SetCovered(i, {}) gives true and an empty
    // browser, no call at all gives false.
    if (found == m_covered.end())
        return false;
    browser = MakeMyUnk<ElementsBrowser>(found->second);
    return true;
}

bool FakeDirectionsNetwork::ResolveElement(std::uint32_t i, SNetworkElement& record)
{
    const auto found = m_resolved.find(i);
    if (found == m_resolved.end())
        return false;
    record = found->second;
    return true;
}

bool FakeDirectionsNetwork::GetEdgeTurns(std::uint32_t i, CMyUnkPtr<CNetElementsBrowserI>& browser)
{
    const auto found = m_turns.find(i);
    // Unlike GetCoveredElements, an edge with nothing listed answers true with an empty browser.
    browser = MakeMyUnk<ElementsBrowser>(found != m_turns.end() ? found->second
                                                                : std::vector<std::uint32_t>());
    return true;
}

bool FakeDirectionsNetwork::GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& setup)
{
    if (!m_landmarks)
        return false;
    setup = m_landmarks;
    return true;
}

bool FakeDirectionsNetwork::GetTables(CMyUnkPtr<CDistanceCalculatorI>& tables)
{
    if (!m_tables)
        return false;
    tables = m_tables;
    return true;
}

void FakeDirectionsNetwork::ResetCaches()
{
    ++m_resets;
    // Indices given out earlier stop being valid here; the attributes and all listed values stay.
    m_records.clear();
    m_path.Release();
}

void FakeDirectionsNetwork::Configure(const CMyUnkPtr<CDirConfigNetworkI>&) { ++m_configured; }

void FakeDirectionsNetwork::SetRoute(const CMyUnkPtr<CPathI>& path)
{
    m_records.clear();
    // A null path counts as zero elements, so SetRoute with null just empties the records.
    const std::uint32_t count = path ? path->GetElementCount() : 0u;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CPathElementI> element;
        EnsureImplemented(path->GetElement(i, element) && element);
        // The record is copied, so later changes to the path's element do not show in this
        // network.
        m_records.push_back(*element->GetElementRecord());
    }
    m_path = path;
}
} // namespace rovadel::test
