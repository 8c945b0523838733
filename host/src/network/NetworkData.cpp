/*
 * Works out the value of a network attribute for an edge, junction or turn. ElementOf or
 * EdgeElements finds the element's source, row and slot, a ValueRule says which evaluator and
 * column apply to its source and direction, and Evaluate turns both into a number and a flag,
 * which Value and Number convert to the attribute's data type. PrepareValues tabulates the rules
 * and must run again when the attributes, sources or kept fields change. Numbers and
 * NumbersBothWays answer many elements in tight loops and have to agree with Evaluate.
 */
#include "network/NetworkData.h"

#include "geometry/GroundDistance.h"
#include "platform/com/ErrorInfo.h"
#include "platform/qm/Units.h"
#include "platform/win/Crt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <unicode/unistr.h>

namespace rovadel::host::network
{
namespace
{
char16_t LowerAscii(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Each UTF-16 unit gives one character. A unit outside ASCII becomes '?', which belongs to no
// number, so parsing stops there.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += (c < 0x80) ? static_cast<char>(c) : '?';
    return out;
}

bool TextToNumber(const FieldValue& value, double* out);

// Numbers answered inline (the solver graph reads one of every edge), text by a call of its own.
inline bool ToNumber(const FieldValue& value, double* out)
{
    if (const auto* i = std::get_if<std::int32_t>(&value))
    {
        *out = *i;
        return true;
    }
    if (const auto* d = std::get_if<double>(&value))
    {
        *out = *d;
        return true;
    }
    return TextToNumber(value, out);
}

// Reads the number at the start of a text and ignores what follows it: " 50 km/h" gives 50.
// Leading blanks are removed because from_chars does not skip them. A blank text is emptied
// altogether by the erase and then fails, as does a number too large for a double. Any value that
// is not a text answers false.
bool TextToNumber(const FieldValue& value, double* out)
{
    if (const auto* t = std::get_if<std::u16string>(&value))
    {
        std::string s = Narrow(*t);
        s.erase(0, s.find_first_not_of(" \t"));
        double v = 0.0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end == s.data())
            return false;
        *out = v;
        return true;
    }
    return false;
}

// A text is true when it is one of the listed words in any case. It is not trimmed or read as a
// number, so " yes" and "2" are false, whereas the number 2 is true. A value that is neither text
// nor number is false.
bool ToBoolean(const FieldValue& value)
{
    if (const auto* t = std::get_if<std::u16string>(&value))
    {
        const std::u16string f = FoldName(*t);
        return f == u"y" || f == u"yes" || f == u"t" || f == u"true" || f == u"1";
    }
    double v = 0.0;
    return ToNumber(value, &v) && v != 0.0;
}

// The compass bearing from the first point to the second, clockwise from north in the range from 0
// up to but not including 360. The arguments of atan2 are exchanged for that: a step due east
// gives 90, and one due west gives -90, which becomes 270. Two equal points give 0.
double Bearing(double x0, double y0, double x1, double y1, bool geographic)
{
    double dx = x1 - x0;
    const double dy = y1 - y0;
    // A degree of longitude shrinks with the cosine of the latitude, taken here midway between the
    // points. Around 60 degrees a step of one degree each way counts as 0.5 east and 1 north, a
    // bearing of about 26.6 instead of 45.
    if (geographic)
        dx *= std::cos((y0 + y1) / 2.0 * std::numbers::pi / 180.0);
    double degrees = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
    if (degrees < 0.0)
        degrees += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in
    // the range.
    if (degrees >= 360.0)
        degrees -= 360.0;
    return degrees;
}

// Finds the most specific evaluator, with 0 standing for any source or any direction. The source
// weighs more than the direction: for source 3 and direction 1, an evaluator for (3, 0) wins over
// one for (0, 1). Between two evaluators for the same pair the first in the list wins. The pointer
// leads into the attribute's own list.
const EvaluatorDescription* ChooseEvaluator(const AttributeDescription& attribute,
                                            std::int32_t sourceId,
                                            std::int32_t direction)
{
    const std::pair<std::int32_t, std::int32_t> order[] = {
        {sourceId, direction}, {sourceId, 0}, {0, direction}, {0, 0}};
    for (const auto& [source, dir] : order)
        for (const EvaluatorDescription& e : attribute.evaluators)
            if (e.sourceId == source && e.direction == dir)
                return &e;
    return nullptr;
}

// What a one-way code allows: "FT" travel along the feature only, "TF" against it only, "N"
// neither.
enum class OneWay : std::uint8_t
{
    Both,
    AlongOnly,
    AgainstOnly,
    Neither
};

// The code of up to two letters, lowered.
inline OneWay OneWayOfLetters(char16_t first, char16_t second, std::size_t count)
{
    // Expects letters that are already lowered. A single "f" or "t" means the same as the full
    // code, while "n" has to stand alone: "no" is none of the codes and leaves both ways open, as
    // does an empty text.
    if (count == 1 && first == u'n')
        return OneWay::Neither;
    if (first == u'f' && (count == 1 || (count == 2 && second == u't')))
        return OneWay::AlongOnly;
    if (first == u't' && (count == 1 || (count == 2 && second == u'f')))
        return OneWay::AgainstOnly;
    return OneWay::Both;
}

OneWay OneWayOfOtherText(std::u16string_view text);

// The code of a text. The codes are short ASCII texts: folded by hand without a copy (a text of
// more than two letters is none of them) and told apart by their letters, others as Unicode folds
// them. A text of at most two letters and no space (the codes as the import writes them) is told
// apart at once.
inline OneWay OneWayOfText(std::u16string_view text)
{
    if (const std::size_t n = text.size(); n <= 2)
    {
        const char16_t first = n > 0 ? LowerAscii(text[0]) : u'\0';
        const char16_t second = n > 1 ? LowerAscii(text[1]) : u'\0';
        // A character outside ASCII may fold to several, so the count taken here would not hold
        // for it, and a blank must not count as a letter. Both cases take the longer way. An empty
        // text passes here with a count of 0.
        if (first < 0x80 && second < 0x80 && first != u' ' && second != u' ')
            return OneWayOfLetters(first, second, n);
    }
    return OneWayOfOtherText(text);
}

OneWay OneWayOfOtherText(std::u16string_view text)
{
    // Blanks are dropped wherever they stand, so " F T " is read as "ft". A third letter settles
    // that the text is no code.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
    {
        char16_t letters[2] = {};
        std::size_t count = 0;
        for (const char16_t c : text)
            if (c != u' ')
            {
                if (count == 2)
                    return OneWay::Both;
                letters[count++] = LowerAscii(c);
            }
        return OneWayOfLetters(letters[0], letters[1], count);
    }
    std::u16string folded = FoldName(text);
    folded.erase(std::remove(folded.begin(), folded.end(), u' '), folded.end());
    // The length is tested after folding and removing the blanks, since both can change it.
    if (folded.size() > 2)
        return OneWay::Both;
    return OneWayOfLetters(folded.empty() ? u'\0' : folded[0],
                           folded.size() > 1 ? folded[1] : u'\0', folded.size());
}

OneWay OneWayCode(const FieldValue* value)
{
    if (value == nullptr)
        return OneWay::Both;
    const auto* text = std::get_if<std::u16string>(value);
    return text == nullptr ? OneWay::Both : OneWayOfText(*text);
}

// An along-only edge is prohibited against and an against-only edge along. For a direction that is
// neither of the two, Neither is the one code that prohibits.
bool Prohibits(OneWay code, std::int32_t direction)
{
    return code == OneWay::Neither || (code == OneWay::AlongOnly && direction == kEdgeAgainst) ||
           (code == OneWay::AgainstOnly && direction == kEdgeAlong);
}

// A number and its flag as Value's VARIANT of the data type holds them, as a number (a boolean 1
// or 0).
inline double Typed(std::int32_t dataType, double number, bool flag)
{
    // Has to match the conversion in Value case by case, or the solver's numbers would differ from
    // the values callers read. Integers round half away from zero, so 2.5 gives 3 and -2.5 gives
    // -3, and a number that is not finite gives 0. A single passes through float and loses digits.
    // A boolean looks at the flag and ignores the number.
    switch (dataType)
    {
    case kDataInteger:
        return std::isfinite(number) ? static_cast<std::int32_t>(std::lround(number)) : 0;
    case kDataSingle:
        return static_cast<float>(number);
    case kDataBoolean:
        return flag ? 1.0 : 0.0;
    default:
        return number;
    }
}

// An element's value in a column of its source's kept values (a typed column's made in scratch);
// null when none is kept.
inline const FieldValue*
KeptValueOf(const NetworkData::Element& element, std::int32_t column, FieldValue& scratch)
{
    // The pointer may lead into scratch, so it is good until scratch is used again or goes out of
    // scope.
    if (element.values == nullptr || column < 0)
        return nullptr;
    return element.values->Find(element.row, static_cast<std::size_t>(column), scratch);
}

// The one-way code of an element's value in a column of its source's kept values, as OneWayCode
// tells it of the value (a number is no code).
inline OneWay OneWayCodeOf(const NetworkData::Element& element, std::int32_t column)
{
    // An element without kept values, or a rule without a column, has no code and is open both
    // ways.
    if (element.values == nullptr || column < 0)
        return OneWay::Both;
    const KeptValues::Column& c = element.values->ColumnAt(static_cast<std::size_t>(column));
    switch (c.kind)
    {
    case KeptValues::Kind::Text:
        return OneWayOfText(c.Text(element.row));
    case KeptValues::Kind::Any:
        return OneWayCode(&c.any[element.row]);
    default:
        return OneWay::Both;
    }
}

// The number of a field holding a whole number or a double as Number answers it in the data type
// given, read from its column as kept; false for any other value (Evaluate answers it).
inline bool FieldNumber(const NetworkData::Element& element,
                        std::int32_t column,
                        std::int32_t dataType,
                        double* out)
{
    // The caller has checked that the element has kept values and that the column is not negative.
    const KeptValues::Column& c = element.values->ColumnAt(static_cast<std::size_t>(column));
    std::int32_t whole = 0;
    switch (c.kind)
    {
    case KeptValues::Kind::Whole:
        whole = c.wholes[element.row];
        break;
    case KeptValues::Kind::Double:
    {
        const double d = c.doubles[element.row];
        *out = Typed(dataType, d, d != 0.0);
        return true;
    }
    case KeptValues::Kind::Any:
    {
        const FieldValue& field = c.any[element.row];
        if (const auto* d = std::get_if<double>(&field))
        {
            *out = Typed(dataType, *d, *d != 0.0);
            return true;
        }
        const auto* i = std::get_if<std::int32_t>(&field);
        // Neither a double nor a whole number, so a text or an empty field. Evaluate then parses
        // it or reports the error.
        if (i == nullptr)
            return false;
        whole = *i;
        break;
    }
    default:
        return false;
    }
    // An integer needs no rounding to one.
    const double number = whole;
    *out = dataType == kDataInteger ? number : Typed(dataType, number, whole != 0);
    return true;
}
} // namespace

bool SameName(std::u16string_view a, std::u16string_view b) { return FoldName(a) == FoldName(b); }

std::u16string FoldName(std::u16string_view name)
{
    // Case folding maps only A to Z among ASCII characters: nearly every name (the tables', the
    // fields', the one-way codes) is folded without ICU.
    std::u16string folded(name);
    bool ascii = true;
    for (char16_t& c : folded)
    {
        if (c >= 0x80)
        {
            // The copy is lowered in part by now, but it is not used further: ICU folds the
            // original name from its start.
            ascii = false;
            break;
        }
        c = LowerAscii(c);
    }
    if (ascii)
        return folded;
    // With false as its first argument the string reads name in place without copying it. Folding
    // may change the length, as a sharp s becomes "ss", so the result is built from the folded
    // string's own length.
    icu::UnicodeString s(false, name.data(), static_cast<int32_t>(name.size()));
    s.foldCase();
    return std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length()));
}

double MetersPerUnit(std::int32_t units) { return qm::MetersPerUnit(units); }

// Answers 0 for a unit that is not one of time. The callers divide by 1 in that case, which leaves
// the result in seconds.
double SecondsPerUnit(std::int32_t units)
{
    switch (units)
    {
    case kUnitsSeconds:
        return 1.0;
    case kUnitsMinutes:
        return 60.0;
    case kUnitsHours:
        return 3600.0;
    case kUnitsDays:
        return 86400.0;
    default:
        return 0.0;
    }
}

// The pointer leads into description.attributes. RuleOf relies on that, as it works out the
// attribute's index from its address.
const AttributeDescription* NetworkData::AttributeById(std::int32_t id) const
{
    for (const AttributeDescription& a : description.attributes)
        if (a.id == id)
            return &a;
    return nullptr;
}

// Names are compared after case folding, and the first match wins. Each comparison folds both
// names anew, so this is meant for a lookup now and then and not for each edge.
const AttributeDescription* NetworkData::AttributeByName(std::u16string_view name) const
{
    for (const AttributeDescription& a : description.attributes)
        if (SameName(a.name, name))
            return &a;
    return nullptr;
}

const SourceDescription* NetworkData::SourceById(std::int32_t id) const
{
    for (const SourceDescription& s : description.sources)
        if (s.id == id)
            return &s;
    return nullptr;
}

const SourceDescription* NetworkData::SourceByName(std::u16string_view name) const
{
    for (const SourceDescription& s : description.sources)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

double NetworkData::EdgeMeters(const ModelEdge& edge) const
{
    // A planar length comes in the network's own units and is scaled to meters. Geographic
    // coordinates are measured as great circles from one point to the next instead. That loop
    // starts at 1, so an edge of no points or a single one measures 0.
    if (!geographic)
        return PlanarLength(edge.points) * metersPerUnit;
    double meters = 0.0;
    for (std::size_t i = 1; i < edge.points.size(); ++i)
        meters += geometry::GreatCircleMeters(edge.points[i - 1].x, edge.points[i - 1].y,
                                              edge.points[i].x, edge.points[i].y);
    return meters;
}

// The bearing on leaving the edge's start in travel order. The edge needs at least two points. For
// a planar edge (0,0), (0,10), (10,10) travel along starts north with 0, and travel against starts
// at (10,10) and heads west with 270.
double NetworkData::FromAzimuth(const ModelEdge& edge, std::int32_t direction) const
{
    // The first two points in travel order, read in place.
    const std::span<const XY> p = edge.points;
    const std::size_t n = p.size();
    const XY& a = direction == kEdgeAgainst ? p[n - 1] : p[0];
    const XY& b = direction == kEdgeAgainst ? p[n - 2] : p[1];
    return Bearing(a.x, a.y, b.x, b.y, geographic);
}

// The bearing on reaching the edge's end in travel order, again for at least two points. The same
// edge (0,0), (0,10), (10,10) ends travel along it eastward with 90, and travel against it
// southward with 180.
double NetworkData::ToAzimuth(const ModelEdge& edge, std::int32_t direction) const
{
    // The last two points in travel order, read in place.
    const std::span<const XY> p = edge.points;
    const std::size_t n = p.size();
    const XY& a = direction == kEdgeAgainst ? p[1] : p[n - 2];
    const XY& b = direction == kEdgeAgainst ? p[0] : p[n - 1];
    return Bearing(a.x, a.y, b.x, b.y, geographic);
}

// Leaves a message for the thread and returns the error code for the caller to pass on. The edge
// is named by its object id in the source and not by its network id, as in: edge 17 of streets:
// the field "minutes" of the cost attribute "time" holds no number.
HRESULT NetworkData::ReportEdgeValueError(const AttributeDescription& attribute,
                                          const EvaluatorDescription& evaluator,
                                          std::int32_t sourceId,
                                          std::int32_t oid) const
{
    const SourceDescription* source = SourceById(sourceId);
    const std::u16string message = u"edge " + rovadel::crt::Utf8ToUtf16(std::to_string(oid)) +
                                   u" of " + (source != nullptr ? source->name : u"?") +
                                   u": the field \"" + evaluator.expression + u"\" of the cost " +
                                   u"attribute \"" + attribute.name + u"\" holds no number";
    rovadel::com::SetThreadErrorInfo(nullptr, nullptr, message.c_str());
    return DISP_E_TYPEMISMATCH;
}

// Builds the table of rules for each attribute, source slot and direction. Slot 0 belongs to
// source id 0 and the sources follow in their order. The description and the kept rows must be
// complete before this runs, since MakeRule looks up evaluators and columns in them. Until it has
// run, RuleOf makes each rule on demand.
void NetworkData::PrepareValues()
{
    m_sourceSlots.clear();
    m_sourceSlots.emplace(0, 0);
    for (const SourceDescription& s : description.sources)
        m_sourceSlots.emplace(s.id, m_sourceSlots.size());
    const std::size_t slots = m_sourceSlots.size();
    // The index runs over attributes, then slots, then the three directions. With 4 slots,
    // attribute 2, slot 1 and direction 2 are found at (2 * 4 + 1) * 3 + 2 = 29. RuleOf has to use
    // the same formula.
    std::vector<ValueRule> rules(description.attributes.size() * slots * 3);
    for (std::size_t a = 0; a < description.attributes.size(); ++a)
        for (const auto& [sourceId, slot] : m_sourceSlots)
            for (std::int32_t direction = 0; direction < 3; ++direction)
                rules[(a * slots + slot) * 3 + static_cast<std::size_t>(direction)] =
                    MakeRule(description.attributes[a], sourceId, direction);
    m_rules = std::move(rules);
}

// Resolves names to indexes once, so that evaluating an element compares no strings. The kind and
// the field name are matched exactly, case included, unlike the names of attributes and sources.
// Without a fitting evaluator, or without a column of that name, the rule keeps its default there.
NetworkData::ValueRule NetworkData::MakeRule(const AttributeDescription& attribute,
                                             std::int32_t sourceId,
                                             std::int32_t direction) const
{
    ValueRule rule;
    const EvaluatorDescription* e = ChooseEvaluator(attribute, sourceId, direction);
    if (e == nullptr)
        return rule;
    // Kept as an index and not as a pointer, so it is used together with the same attribute's
    // evaluators.
    rule.evaluator = static_cast<std::int32_t>(e - attribute.evaluators.data());
    const std::u16string& kind = e->kind;
    rule.kind = kind == std::u16string_view(u"field")      ? EvaluatorKind::Field
                : kind == std::u16string_view(u"constant") ? EvaluatorKind::Constant
                : kind == std::u16string_view(u"length")   ? EvaluatorKind::Length
                : kind == std::u16string_view(u"time")     ? EvaluatorKind::Time
                : kind == std::u16string_view(u"oneway")   ? EvaluatorKind::OneWay
                                                           : EvaluatorKind::Other;
    const auto source = rows.find(sourceId);
    if (!e->expression.empty() && source != rows.end())
    {
        const std::vector<std::u16string>& fields = source->second.fields;
        const auto column = std::find(fields.begin(), fields.end(), e->expression);
        if (column != fields.end())
            rule.column = static_cast<std::int32_t>(column - fields.begin());
    }
    return rule;
}

inline NetworkData::ValueRule NetworkData::RuleOf(const AttributeDescription& attribute,
                                                  std::int32_t slot,
                                                  std::int32_t sourceId,
                                                  std::int32_t direction) const
{
    if (!m_rules.empty() && direction >= 0 && direction < 3 && slot >= 0)
    {
        // The index comes from the address, so with the table built the attribute must be an
        // element of description.attributes itself. A copy of one would give a meaningless index.
        const auto a = static_cast<std::size_t>(&attribute - description.attributes.data());
        return m_rules[(a * m_sourceSlots.size() + static_cast<std::size_t>(slot)) * 3 +
                       static_cast<std::size_t>(direction)];
    }
    return MakeRule(attribute, sourceId, direction);
}

// Fills in what evaluation needs to know of one element. The output is written on success alone.
// An element whose source keeps no row for its object id is still found, but without values, and
// its fields then read as null.
bool NetworkData::ElementOf(std::int32_t type,
                            std::int32_t eid,
                            std::int32_t direction,
                            Element* out) const
{
    Element element;
    element.direction = direction;
    if (type == kElementEdge)
    {
        element.edge = topology.Edge(eid);
        if (element.edge == nullptr)
            return false;
        element.sourceId = element.edge->sourceId;
        element.oid = element.edge->oid;
    }
    else if (type == kElementJunction)
    {
        const ModelJunction* j = topology.Junction(eid);
        if (j == nullptr)
            return false;
        element.sourceId = j->sourceId;
        element.oid = j->oid;
        // Junctions and turns have no direction, whatever the caller passes, so evaluators meant
        // for one direction do not apply to them. Their edge is left unset too, which makes the
        // length, time and one-way evaluators answer 0.
        element.direction = 0;
    }
    else if (type == kElementTurn)
    {
        const ModelTurn* t = topology.Turn(eid);
        if (t == nullptr)
            return false;
        element.sourceId = t->sourceId;
        element.oid = t->oid;
        element.direction = 0;
    }
    else
        return false;
    if (const auto source = rows.find(element.sourceId); source != rows.end())
        if (const std::size_t* row = source->second.rowOf.Find(element.oid))
        {
            element.values = &source->second.values;
            element.row = static_cast<std::uint32_t>(*row);
        }
    if (const auto slot = m_sourceSlots.find(element.sourceId); slot != m_sourceSlots.end())
        element.slot = static_cast<std::int32_t>(slot->second);
    *out = element;
    return true;
}

// One element for each edge, in the order of topology.edges, each set to the along direction. The
// elements point into the topology and the kept rows, so they are good as long as neither changes.
std::vector<NetworkData::Element> NetworkData::EdgeElements() const
{
    std::vector<Element> elements(topology.edges.size());
    const SourceValues* values = nullptr;
    std::int32_t slot = -1;
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const ModelEdge& edge = topology.edges[i];
        Element& element = elements[i];
        element.sourceId = edge.sourceId;
        element.oid = edge.oid;
        element.direction = kEdgeAlong;
        element.edge = &edge;
        // The source is looked up again when it differs from that of the edge before. Edges
        // grouped by source make this cheap; any other order gives the same result with more
        // lookups. The test of i comes first because the first edge has none before it.
        if (i == 0 || edge.sourceId != elements[i - 1].sourceId)
        {
            const auto source = rows.find(edge.sourceId);
            values = source != rows.end() ? &source->second : nullptr;
            const auto known = m_sourceSlots.find(edge.sourceId);
            slot = known != m_sourceSlots.end() ? static_cast<std::int32_t>(known->second) : -1;
        }
        if (values != nullptr)
            if (const std::size_t* row = values->rowOf.Find(edge.oid))
            {
                element.values = &values->values;
                element.row = static_cast<std::uint32_t>(*row);
            }
        element.slot = slot;
    }
    return elements;
}

HRESULT NetworkData::Value(std::int32_t attributeId,
                           std::int32_t type,
                           std::int32_t eid,
                           std::int32_t direction,
                           VARIANT* out) const
{
    // An unknown attribute is refused before the element is looked up; both cases return
    // E_INVALIDARG.
    if (AttributeById(attributeId) == nullptr)
        return E_INVALIDARG;
    Element element;
    if (!ElementOf(type, eid, direction, &element))
        return E_INVALIDARG;
    return Value(attributeId, element, out);
}

// The reference for how each kind of evaluator is answered; the faster paths in Number and Numbers
// must give the same results. Without an evaluator, or with one of an unknown kind, the answer is
// 0 and false. Both outputs are written on success alone.
HRESULT NetworkData::Evaluate(const AttributeDescription& attribute,
                              const ValueRule& rule,
                              const Element& element,
                              double* numberOut,
                              bool* flagOut) const
{
    const std::int32_t sourceId = element.sourceId;
    const std::int32_t oid = element.oid;
    const std::int32_t direction = element.direction;
    const ModelEdge* edge = element.edge;
    // The element's value in a column of its source's values; null when none is kept.
    FieldValue scratch;
    auto fieldAt = [&element, &scratch](std::int32_t column)
    { return KeptValueOf(element, column, scratch); };

    double number = 0.0;
    bool flag = false;
    if (rule.evaluator >= 0)
    {
        const EvaluatorDescription* e =
            &attribute.evaluators[static_cast<std::size_t>(rule.evaluator)];
        if (rule.kind == EvaluatorKind::Field)
        {
            const FieldValue* v = fieldAt(rule.column);
            // The flag answers a boolean attribute only.
            if (v != nullptr && attribute.dataType == kDataBoolean)
                flag = ToBoolean(*v);
            // A text such as "yes" in a boolean attribute sets the flag above and then fails here
            // as a number. That is no error, since the attribute's answer is the flag; the number
            // falls back to 0.
            if (v == nullptr || !ToNumber(*v, &number))
            {
                number = 0.0;
                // A cost of an edge that is null or not a number is an error of that edge: taken
                // as 0, the edge would be free and the route's totals wrong without a word.
                if (attribute.usage == kUsageCost && edge != nullptr)
                    return ReportEdgeValueError(attribute, *e, sourceId, oid);
            }
        }
        else if (rule.kind == EvaluatorKind::Constant)
        {
            number = e->number;
            flag = number != 0.0;
        }
        else if (rule.kind == EvaluatorKind::Length && edge != nullptr)
        {
            // A unit without a factor counts as 1, which leaves the length in meters.
            const double perUnit = MetersPerUnit(attribute.units);
            number = EdgeMeters(*edge) / (perUnit > 0.0 ? perUnit : 1.0);
        }
        else if (rule.kind == EvaluatorKind::Time && edge != nullptr)
        {
            double kmh = 0.0;
            const FieldValue* v = fieldAt(rule.column);
            // Written as a negated comparison so that a speed that is not a number takes the
            // evaluator's own speed too, like a missing, zero or negative one.
            if (v == nullptr || !ToNumber(*v, &kmh) || !(kmh > 0.0))
                kmh = e->number;
            if (kmh > 0.0)
            {
                const double perUnit = SecondsPerUnit(attribute.units);
                // Dividing km/h by 3.6 gives meters per second: 1000 meters at 36 km/h are 10
                // meters per second and so 100 seconds, or about 1.67 in minutes.
                number = EdgeMeters(*edge) / (kmh / 3.6) / (perUnit > 0.0 ? perUnit : 1.0);
            }
        }
        else if (rule.kind == EvaluatorKind::OneWay && edge != nullptr)
        {
            // The one evaluator whose answer depends on the direction itself. SameBothWays relies
            // on that.
            flag = Prohibits(OneWayCodeOf(element, rule.column), direction);
            number = flag ? 1.0 : 0.0;
        }
    }
    *numberOut = number;
    *flagOut = flag;
    return S_OK;
}

// Leaves the VARIANT untouched on an error. On success it is initialized without being cleared, so
// the caller hands in one that owns nothing.
HRESULT NetworkData::Value(std::int32_t attributeId, const Element& element, VARIANT* out) const
{
    const AttributeDescription* attribute = AttributeById(attributeId);
    if (attribute == nullptr)
        return E_INVALIDARG;
    double number = 0.0;
    bool flag = false;
    const ValueRule rule = RuleOf(*attribute, element.slot, element.sourceId, element.direction);
    if (const HRESULT hr = Evaluate(*attribute, rule, element, &number, &flag); FAILED(hr))
        return hr;
    VariantInit(out);
    // Typed repeats these conversions for plain numbers; a change to one belongs in the other as
    // well.
    switch (attribute->dataType)
    {
    case kDataInteger:
        out->vt = VT_I4;
        out->lVal = std::isfinite(number) ? static_cast<std::int32_t>(std::lround(number)) : 0;
        break;
    case kDataSingle:
        out->vt = VT_R4;
        out->fltVal = static_cast<float>(number);
        break;
    case kDataBoolean:
        out->vt = VT_BOOL;
        out->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        out->vt = VT_R8;
        out->dblVal = number;
        break;
    }
    return S_OK;
}

// Tells from the rules alone whether both directions are sure to have the same value, without
// evaluating either. They do when evaluator, kind and column agree and the kind is not one-way.
// The answer false means not known to be equal: two evaluators that happen to give the same number
// count as different.
bool NetworkData::SameBothWays(const AttributeDescription& attribute, const Element& element) const
{
    const ValueRule along = RuleOf(attribute, element.slot, element.sourceId, kEdgeAlong);
    const ValueRule against = RuleOf(attribute, element.slot, element.sourceId, kEdgeAgainst);
    return along.evaluator == against.evaluator && along.kind == against.kind &&
           along.column == against.column && along.kind != EvaluatorKind::OneWay;
}

HRESULT NetworkData::Number(const AttributeDescription& attribute,
                            const Element& element,
                            double* out) const
{
    double number = 0.0;
    bool flag = false;
    // Looks the rule up for each call. For many elements of one source, RuleFor finds it once and
    // the overload taking a NumberRule uses it again.
    const ValueRule rule = RuleOf(attribute, element.slot, element.sourceId, element.direction);
    if (const HRESULT hr = Evaluate(attribute, rule, element, &number, &flag); FAILED(hr))
        return hr;
    *out = Typed(attribute.dataType, number, flag);
    return S_OK;
}

// The rule points to the attribute, so it must not outlive the description. It holds for the slot,
// source and direction given here, and the elements it is used on should match them.
NetworkData::NumberRule NetworkData::RuleFor(const AttributeDescription& attribute,
                                             std::int32_t slot,
                                             std::int32_t sourceId,
                                             std::int32_t direction) const
{
    NumberRule rule;
    rule.m_attribute = &attribute;
    rule.m_rule = RuleOf(attribute, slot, sourceId, direction);
    return rule;
}

HRESULT NetworkData::Number(const NumberRule& rule, const Element& element, double* out) const
{
    const AttributeDescription& attribute = *rule.m_attribute;
    const ValueRule& value = rule.m_rule;
    // A field holding a number, a one-way code and a constant are answered here as Evaluate
    // answers them; any other value or evaluator, and every error, through Evaluate.
    if (value.kind == EvaluatorKind::Field && element.values != nullptr && value.column >= 0)
    {
        // A text or an empty field is not answered here and goes on to Evaluate below, which
        // parses it or reports a cost without a number.
        if (FieldNumber(element, value.column, attribute.dataType, out))
            return S_OK;
    }
    else if (value.kind == EvaluatorKind::OneWay && element.edge != nullptr)
    {
        // The direction comes from the element and not from the rule, so the two have to agree.
        const bool flag = Prohibits(OneWayCodeOf(element, value.column), element.direction);
        *out = Typed(attribute.dataType, flag ? 1.0 : 0.0, flag);
        return S_OK;
    }
    else if (value.kind == EvaluatorKind::Constant && value.evaluator >= 0)
    {
        const double number =
            attribute.evaluators[static_cast<std::size_t>(value.evaluator)].number;
        *out = Typed(attribute.dataType, number, number != 0.0);
        return S_OK;
    }
    double number = 0.0;
    bool flag = false;
    if (const HRESULT hr = Evaluate(attribute, value, element, &number, &flag); FAILED(hr))
        return hr;
    *out = Typed(attribute.dataType, number, flag);
    return S_OK;
}

// Answers a whole array with one rule and returns how many elements were answered: count when all
// went well, otherwise the index of the first that failed, with out filled up to it. The direction
// given replaces that of the elements. The optional meters array keeps edge lengths between calls;
// an entry that is negative or not a number has not been measured yet.
std::size_t NetworkData::Numbers(const NumberRule& rule,
                                 const Element* elements,
                                 std::size_t count,
                                 std::int32_t direction,
                                 double* out,
                                 double* meters) const
{
    const AttributeDescription& attribute = *rule.m_attribute;
    const ValueRule& value = rule.m_rule;
    const std::int32_t dataType = attribute.dataType;
    // Any value the kind's own loop does not answer is read as Number reads it.
    auto general = [&](std::size_t k)
    {
        // The elements are not to be changed, so the direction is set in a copy.
        Element element = elements[k];
        element.direction = direction;
        return Number(rule, element, &out[k]);
    };
    std::size_t k = 0;
    if (value.kind == EvaluatorKind::Field && value.column >= 0)
    {
        const auto column = static_cast<std::size_t>(value.column);
        while (k < count)
        {
            // A run of elements of one source's values: a column of numbers read straight.
            const KeptValues* kept = elements[k].values;
            const KeptValues::Column* c = kept != nullptr ? &kept->ColumnAt(column) : nullptr;
            // The kind of the column is tested once for the run, and the inner loop ends where the
            // kept values change. The outer loop then looks at the next source's column, which may
            // be of another kind.
            if (c != nullptr && c->kind == KeptValues::Kind::Double)
            {
                for (; k < count && elements[k].values == kept; ++k)
                {
                    const double d = c->doubles[elements[k].row];
                    out[k] = Typed(dataType, d, d != 0.0);
                }
                continue;
            }
            if (c != nullptr && c->kind == KeptValues::Kind::Whole)
            {
                for (; k < count && elements[k].values == kept; ++k)
                {
                    const std::int32_t i = c->wholes[elements[k].row];
                    const double number = i;
                    out[k] = dataType == kDataInteger ? number : Typed(dataType, number, i != 0);
                }
                continue;
            }
            // A column of mixed values or texts is read one element at a time. An element without
            // kept values skips FieldNumber, which would read through the null pointer, and goes
            // straight to the general way.
            if ((c == nullptr || !FieldNumber(elements[k], value.column, dataType, &out[k])) &&
                FAILED(general(k)))
                return k;
            ++k;
        }
        return count;
    }
    if (value.kind == EvaluatorKind::OneWay)
    {
        for (; k < count; ++k)
        {
            const Element& element = elements[k];
            // Evaluate answers 0 for an element that is no edge, and the general way keeps to
            // that.
            if (element.edge == nullptr)
            {
                if (FAILED(general(k)))
                    return k;
                continue;
            }
            const bool flag = Prohibits(OneWayCodeOf(element, value.column), direction);
            out[k] = Typed(dataType, flag ? 1.0 : 0.0, flag);
        }
        return count;
    }
    if (value.kind == EvaluatorKind::Constant && value.evaluator >= 0)
    {
        const double number =
            attribute.evaluators[static_cast<std::size_t>(value.evaluator)].number;
        // A constant depends on neither the element nor its direction, so it is converted once.
        std::fill(out, out + count, Typed(dataType, number, number != 0.0));
        return count;
    }
    if ((value.kind == EvaluatorKind::Length || value.kind == EvaluatorKind::Time) &&
        value.evaluator >= 0)
    {
        // As Evaluate works them out, with the units' factor and the evaluator found once.
        const EvaluatorDescription& e =
            attribute.evaluators[static_cast<std::size_t>(value.evaluator)];
        const bool length = value.kind == EvaluatorKind::Length;
        const double perUnit =
            length ? MetersPerUnit(attribute.units) : SecondsPerUnit(attribute.units);
        const double divisor = perUnit > 0.0 ? perUnit : 1.0;
        auto metersOf = [this, meters](std::size_t at, const ModelEdge& edge)
        {
            if (meters == nullptr)
                return EdgeMeters(edge);
            // The negated comparison also catches an entry that is not a number. A length is the
            // same in both directions and for each attribute, so an array handed on from call to
            // call spares measuring the edge again.
            if (!(meters[at] >= 0.0))
                meters[at] = EdgeMeters(edge);
            return meters[at];
        };
        for (; k < count; ++k)
        {
            const Element& element = elements[k];
            if (element.edge == nullptr)
            {
                if (FAILED(general(k)))
                    return k;
                continue;
            }
            double number = 0.0;
            if (length)
                number = metersOf(k, *element.edge) / divisor;
            else
            {
                double kmh = 0.0;
                FieldValue scratch;
                const FieldValue* v = KeptValueOf(element, value.column, scratch);
                // The same choice of speed as in Evaluate. The edge is measured after it, so one
                // without a usable speed costs no measuring.
                if (v == nullptr || !ToNumber(*v, &kmh) || !(kmh > 0.0))
                    kmh = e.number;
                if (kmh > 0.0)
                    number = metersOf(k, *element.edge) / (kmh / 3.6) / divisor;
            }
            // Evaluate leaves the flag unset for lengths and times, so a boolean attribute gets 0
            // here too.
            out[k] = Typed(dataType, number, false);
        }
        return count;
    }
    // What is left are rules without an evaluator, those of an unknown kind and fields without a
    // column. The last may fail for a cost.
    for (; k < count; ++k)
        if (FAILED(general(k)))
            return k;
    return count;
}

// Answers both directions at once and returns the count for each, as Numbers does. For a one-way
// attribute the code is read a single time per edge and both answers follow from it; this needs
// the same attribute and column on both sides and an edge in each element.
std::pair<std::size_t, std::size_t> NetworkData::NumbersBothWays(const NumberRule& along,
                                                                 const NumberRule& against,
                                                                 const Element* elements,
                                                                 std::size_t count,
                                                                 double* outAlong,
                                                                 double* outAgainst,
                                                                 double* meters) const
{
    const bool oneWay = along.m_attribute == against.m_attribute &&
                        along.m_rule.kind == EvaluatorKind::OneWay &&
                        against.m_rule.kind == EvaluatorKind::OneWay &&
                        along.m_rule.column == against.m_rule.column &&
                        std::all_of(elements, elements + count,
                                    [](const Element& element) { return element.edge != nullptr; });
    // The two calls in the braces run in order, so the lengths the first one stores in meters are
    // there for the second.
    if (!oneWay)
        return {Numbers(along, elements, count, kEdgeAlong, outAlong, meters),
                Numbers(against, elements, count, kEdgeAgainst, outAgainst, meters)};
    const std::int32_t dataType = along.m_attribute->dataType;
    const std::int32_t column = along.m_rule.column;
    auto put = [&](std::size_t k, OneWay code)
    {
        // The code "FT" gives 0 along and 1 against, "N" gives 1 for both, and a text that is no
        // code gives 0 for both.
        const bool alongFlag = Prohibits(code, kEdgeAlong);
        const bool againstFlag = Prohibits(code, kEdgeAgainst);
        outAlong[k] = Typed(dataType, alongFlag ? 1.0 : 0.0, alongFlag);
        outAgainst[k] = Typed(dataType, againstFlag ? 1.0 : 0.0, againstFlag);
    };
    std::size_t k = 0;
    while (k < count)
    {
        // A run of elements of one source's values: a column of texts read straight.
        const KeptValues* kept = elements[k].values;
        // For a column of texts the checks are made once for the run instead of for each edge.
        // Other columns, and elements without kept values, are read one by one below.
        if (kept != nullptr && column >= 0 &&
            kept->ColumnAt(static_cast<std::size_t>(column)).kind == KeptValues::Kind::Text)
        {
            const KeptValues::Column& c = kept->ColumnAt(static_cast<std::size_t>(column));
            for (; k < count && elements[k].values == kept; ++k)
                put(k, OneWayOfText(c.Text(elements[k].row)));
            continue;
        }
        put(k, OneWayCodeOf(elements[k], column));
        ++k;
    }
    // A one-way code cannot fail to be read, since a missing or unknown one means open both ways,
    // so both counts are full.
    return {count, count};
}
} // namespace rovadel::host::network
