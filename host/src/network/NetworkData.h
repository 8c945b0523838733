#pragma once

// The loaded state of one network dataset, shared by the dataset object and every element,
// searcher and settings object made from it: what the network tables store, the topology, the
// source features' values, and the spatial reference. Immutable once loaded.

#include "host/geodatabase/Workspace.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDescription.h"
#include "network/NetworkModel.h"
#include "network/PackedValues.h"
#include "platform/com/ComPtr.h"

#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rovadel::host::network
{
// Object ids to rows: a list by object id while the ids stay dense (as a GeoPackage's, from 1),
// a hash for the others, so that a network of thousands of features makes no node for each.
class RowIndex
{
  public:
    void Reserve(std::size_t rows) { m_byId.reserve(rows + 1); }
    // Gives the object id the row unless it has one: the row it has, and whether it was added.
    std::pair<std::size_t, bool> Add(std::int32_t oid, std::size_t row)
    {
        if (const std::size_t* known = Find(oid))
            return {*known, false};
        // Listed while the list stays within about twice the rows.
        if (oid >= 0 && static_cast<std::size_t>(oid) <= 2 * m_size + 64)
        {
            // Rows mostly come in object id order: the next id is appended.
            if (static_cast<std::size_t>(oid) == m_byId.size())
                m_byId.push_back(row);
            else
            {
                if (static_cast<std::size_t>(oid) > m_byId.size())
                    m_byId.resize(static_cast<std::size_t>(oid) + 1, kNone);
                m_byId[static_cast<std::size_t>(oid)] = row;
            }
        }
        else
            m_others.emplace(oid, row);
        ++m_size;
        return {row, true};
    }
    // Lists ascending object ids (of an index that lists none yet) as rows 0, 1, ..., as Add of
    // each in turn.
    void AddAscending(std::span<const std::int32_t> oids)
    {
        assert(m_size == 0);
        for (std::size_t row = 0; row < oids.size(); ++row)
        {
            const std::int32_t oid = oids[row];
            if (oid >= 0 && static_cast<std::size_t>(oid) <= 2 * m_size + 64)
            {
                // Ascending: past every id listed.
                if (static_cast<std::size_t>(oid) > m_byId.size())
                    m_byId.resize(static_cast<std::size_t>(oid), kNone);
                m_byId.push_back(row);
            }
            else
                m_others.emplace(oid, row);
            ++m_size;
        }
    }
    // The row of an object id; null when it has none.
    const std::size_t* Find(std::int32_t oid) const
    {
        if (oid >= 0 && static_cast<std::size_t>(oid) < m_byId.size() &&
            m_byId[static_cast<std::size_t>(oid)] != kNone)
            return &m_byId[static_cast<std::size_t>(oid)];
        if (m_others.empty())
            return nullptr;
        const auto at = m_others.find(oid);
        return at != m_others.end() ? &at->second : nullptr;
    }
    std::size_t Size() const noexcept { return m_size; }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> m_byId; // by object id; kNone where none
    std::unordered_map<std::int32_t, std::size_t> m_others;
    std::size_t m_size = 0;
};

// The values of a source's features that evaluators read: one column per field (folded names),
// one row per object id.
struct SourceValues
{
    std::vector<std::u16string> fields;
    RowIndex rowOf;    // object id to row
    KeptValues values; // a column for each field
};

struct NetworkData
{
    NetworkDescription description; // without its classes; evaluator expressions folded
    Topology topology;
    // Feature values by source id.
    std::map<std::int32_t, SourceValues> rows;
    ComPtr<ISpatialReference> reference;
    bool geographic = false;
    double metersPerUnit = 1.0;
    ComPtr<IWorkspace> workspace;
    std::u16string workspacePath;
    std::int32_t stamp = 0;
    // The topology was read as the network stores it, not built from the source features.
    bool topologyStored = false;
    // ... from its packed row (network_topology_packed), not from the rows of its tables.
    bool topologyPacked = false;
    // ... and the edge sources' kept values from that row too, their rows left unread.
    bool valuesPacked = false;

    const AttributeDescription* AttributeById(std::int32_t id) const;
    const AttributeDescription* AttributeByName(std::u16string_view name) const;
    const SourceDescription* SourceById(std::int32_t id) const;
    const SourceDescription* SourceByName(std::u16string_view name) const;

    // The length of an edge in metres (geodesic on a geographic reference).
    double EdgeMeters(const ModelEdge& edge) const;
    // Bearings of travel in degrees [0, 360) at the two ends of an edge in a direction.
    double FromAzimuth(const ModelEdge& edge, std::int32_t direction) const;
    double ToAzimuth(const ModelEdge& edge, std::int32_t direction) const;

    // The value of an attribute for an element as a VARIANT of the attribute's data type.
    // E_INVALIDARG for an unknown attribute or element; DISP_E_TYPEMISMATCH, with error
    // information naming the edge, the field and the attribute, when a cost attribute's field
    // holds no number (null or text) for an edge.
    HRESULT Value(std::int32_t attributeId,
                  std::int32_t type,
                  std::int32_t eid,
                  std::int32_t direction,
                  VARIANT* out) const;

    // An element as Value reads it, found once for the many values of one element (the solver
    // graph reads every attribute it uses of every edge): its source and object id, its edge (for
    // an edge), the direction asked (0 for a junction or a turn), and its values.
    struct Element
    {
        std::int32_t sourceId = 0;
        std::int32_t oid = -1;
        std::int32_t direction = 0;
        const ModelEdge* edge = nullptr;
        const KeptValues* values = nullptr; // its source's kept values; null when it has none
        std::uint32_t row = 0;              // its row of them
        std::int32_t slot = -1;             // its source's prepared rules; -1: none
    };
    // The element of that type and id; false for an unknown one.
    bool ElementOf(std::int32_t type, std::int32_t eid, std::int32_t direction, Element* out) const;
    // The element of every edge along it, in edge id order, as ElementOf gives them: found in one
    // pass, a source's values and rules looked up once for a run of its edges.
    std::vector<Element> EdgeElements() const;
    // Value of an element ElementOf gave (this network's, while it lives).
    HRESULT Value(std::int32_t attributeId, const Element& element, VARIANT* out) const;
    // The same value as the number its VARIANT holds (a boolean 1 or 0), for an attribute of this
    // network's description, without a VARIANT or a search of the attribute: the solver graph
    // reads every value it uses so. The same errors as Value.
    HRESULT
    Number(const AttributeDescription& attribute, const Element& element, double* out) const;

    // Whether the attribute's values of an edge of the element's source are the same along and
    // against it: one evaluator serves both ways and reads no one-way code, so that the value read
    // one way serves the other.
    bool SameBothWays(const AttributeDescription& attribute, const Element& element) const;

    // Works out, once the network is loaded, the evaluator each attribute uses for each source and
    // direction and the column of the field it reads, so that Value searches neither.
    void PrepareValues();

  private:
    enum class EvaluatorKind : std::uint8_t
    {
        Other,
        Field,
        Constant,
        Length,
        Time,
        OneWay
    };
    // How Value answers an attribute for the elements of a source in a direction: the evaluator
    // chosen (its index in the attribute's evaluators, -1: none), its kind, and the column of its
    // field in the source's values (-1: none).
    struct ValueRule
    {
        std::int32_t evaluator = -1;
        EvaluatorKind kind = EvaluatorKind::Other;
        std::int32_t column = -1;
    };

  public:
    // How Number answers an attribute for the elements of one source slot (an Element's slot) in
    // one direction, found once for the many elements read with it (the solver graph reads every
    // edge so): Number(rule, element) answers for an element of that slot and direction as
    // Number(attribute, element) does, with the same errors.
    class NumberRule
    {
        friend struct NetworkData;
        const AttributeDescription* m_attribute = nullptr;
        ValueRule m_rule;
    };
    NumberRule RuleFor(const AttributeDescription& attribute,
                       std::int32_t slot,
                       std::int32_t sourceId,
                       std::int32_t direction) const;
    HRESULT Number(const NumberRule& rule, const Element& element, double* out) const;
    // Number(rule, element) of count elements of the rule's slot read in the direction given,
    // into out[0 .. count): the rule's kind chosen once for all of them. The index of the first
    // element whose read fails (Number of it, in that direction, gives the error), count when none
    // does; the values from that one on are left unread. meters, when given, holds the lengths of
    // the elements' edges (EdgeMeters) worked out by earlier calls, and a negative number for one
    // not worked out yet, which a length or time evaluator then works out and keeps there.
    std::size_t Numbers(const NumberRule& rule,
                        const Element* elements,
                        std::size_t count,
                        std::int32_t direction,
                        double* out,
                        double* meters = nullptr) const;
    // Numbers of the same elements along (rule along) and against (rule against), into
    // outAlong and outAgainst: a one-way code read once for both directions. The index of the
    // first element whose read fails in each direction, as Numbers answers it.
    std::pair<std::size_t, std::size_t> NumbersBothWays(const NumberRule& along,
                                                        const NumberRule& against,
                                                        const Element* elements,
                                                        std::size_t count,
                                                        double* outAlong,
                                                        double* outAgainst,
                                                        double* meters = nullptr) const;

  private:
    // The prepared rule of a source slot (-1, or a direction other than 0 to 2: worked out).
    ValueRule RuleOf(const AttributeDescription& attribute,
                     std::int32_t slot,
                     std::int32_t sourceId,
                     std::int32_t direction) const;
    ValueRule MakeRule(const AttributeDescription& attribute,
                       std::int32_t sourceId,
                       std::int32_t direction) const;

    // Prepared rules: by attribute (in description order), source slot and direction (0 to 2).
    std::vector<ValueRule> m_rules;
    std::unordered_map<std::int32_t, std::size_t> m_sourceSlots; // source id (0 too) to slot

    // The number and the flag of a value by the rule of its element's slot and direction, before
    // they take the attribute's data type.
    HRESULT Evaluate(const AttributeDescription& attribute,
                     const ValueRule& rule,
                     const Element& element,
                     double* number,
                     bool* flag) const;
    HRESULT ReportEdgeValueError(const AttributeDescription& attribute,
                                 const EvaluatorDescription& evaluator,
                                 std::int32_t sourceId,
                                 std::int32_t oid) const;
};

using NetworkDataPtr = std::shared_ptr<const NetworkData>;

// Whether WriteNetworkDataset stores the topology of the networks it writes on this thread (by
// default it does); tests turn it off to write a network as files written before held it.
void StoreTopologyOnWrite(bool store);

// Names compare ignoring case.
bool SameName(std::u16string_view a, std::u16string_view b);
std::u16string FoldName(std::u16string_view name);

// Metres per length unit and seconds per time unit of a units code; 0 for codes of the other kind
// or none.
double MetersPerUnit(std::int32_t units);
double SecondsPerUnit(std::int32_t units);
} // namespace rovadel::host::network
