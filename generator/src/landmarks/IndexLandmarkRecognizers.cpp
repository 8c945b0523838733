/*
 * Finds landmarks in attribute values stored on the network's elements. Both recognizers look up
 * their attribute indexes on construction, are bound to a route by Init and answer Recognize until
 * Release; asking an unbound one throws. The guidance recognizer searches the stretch before a
 * maneuver and gives at most one landmark, while the passage recognizer walks the item's own
 * stretch and can give many.
 */
#include "landmarks/IndexLandmarkRecognizers.h"

#include "core/CMyUnkWrap.h"
#include "core/CMyVector.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RouteItems.h"
#include "landmarks/LandmarkItems.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

#include <algorithm>
#include <stdexcept>

namespace
{
[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// Throws instead of returning a marker, so a constructed recognizer always holds usable attribute
// indexes.
std::uint32_t FindLandmarkAttribute(CDirectionsNetworkI& network, const char16_t* name)
{
    std::uint32_t index = 0;
    if (!network.FindAttribute(name, index))
        ThrowUserError();
    return index;
}

// Where the stretch of item index begins and where it ends.
void GetItemStretch(CPathI& path,
                    CItemsCollectionI& items,
                    std::uint32_t index,
                    SPathPosition& from,
                    SPathPosition& to)
{
    ReadLandmarkRouteItem(items, index, "User erro.")->GetPosition(from);
    if (!FindNextItemPosition(path.GetElementCount(), items, index, to))
        ThrowUserError();
}
} // namespace

// ---- guidance ----

CIndexGuidanceLandmarksRecognizer::CIndexGuidanceLandmarksRecognizer(
    const CMyUnkPtr<CDirectionsNetworkI>& network, const CMyUnkPtr<CLngStringGeneratorI>& text)
    : m_network(network), m_text(text)
{
    m_nameAttribute = FindLandmarkAttribute(*m_network, u"LANDMARK_GUIDANCE_NAME");
    m_prepositionAttribute =
        FindLandmarkAttribute(*m_network, u"LANDMARK_GUIDANCE_PREPOSITION_INDEX");
}

CIndexGuidanceLandmarksRecognizer::~CIndexGuidanceLandmarksRecognizer() = default;

// Only keeps the two pointers; nothing is computed ahead, and each Recognize call reads the
// stretches afresh.
void CIndexGuidanceLandmarksRecognizer::Init(const CMyUnkPtr<CPathI>& path,
                                             const CMyUnkPtr<CItemsCollectionI>& items)
{
    m_path = path;
    m_items = items;
}

void CIndexGuidanceLandmarksRecognizer::Release()
{
    m_path.Release();
    m_items.Release();
}

void CIndexGuidanceLandmarksRecognizer::GetItemElementRange(std::uint32_t k,
                                                            std::uint32_t& first,
                                                            std::uint32_t& last)
{
    SPathPosition from;
    SPathPosition to;
    GetItemStretch(*m_path, *m_items, k, from, to);
    first = from.element;
    last = to.element;
    // A stretch that ends at the very start of an element does not cover it: from element 4 to
    // element 7 at fraction 0 gives 4 to 6, while any later point on 7 gives 4 to 7. A stretch
    // within a single element keeps it, and the test against 0 stops the unsigned index from
    // wrapping.
    if (to.fraction == 0.0 && to.element != 0 && to.element != from.element)
        --last;
}

// Works on m_current, which Recognize must have set. The search runs backwards through the
// previous item's stretch, and the first named element it meets decides the answer: if that one is
// rejected, names farther from the maneuver are not tried.
std::int64_t CIndexGuidanceLandmarksRecognizer::FindElement()
{
    // The first item has no stretch before it.
    if (m_current == 0)
        return -1;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    GetItemElementRange(m_current - 1, a, b);
    if (b < a)
        return -1;
    // The counter is signed and 64 bits wide so that it can fall to -1 and end the loop when a is
    // 0.
    for (std::int64_t u = b; u >= a; --u)
    {
        const auto element = static_cast<std::uint32_t>(u);
        const char16_t* name = m_network->GetStringValue(element, m_nameAttribute);
        if (name == nullptr || name[0] == u'\0')
            continue;
        const std::int64_t q = m_network->GetIntValue(element, m_prepositionAttribute);
        // Only the last element may go without a preposition. On an earlier element, -1 passes
        // this test, lies in neither range below and ends as no landmark.
        if (q == -1 && element == b)
        {
            // Named on the last element with no preposition: the landmark stands at the maneuver
            // only when that element runs to the end of its edge.
            CMyUnkPtr<CPathElementI> read;
            if (!m_path->GetElement(element, read) || !read)
                throw std::runtime_error("Generic exception");
            return read->GetToPosition() == 100.0 ? u : -1;
        }
        // A preposition pointing into the previous stretch itself gives no landmark.
        if (q >= a && q <= b)
            return -1;
        // The preposition must point into the current stretch or, if there is a next item, up to
        // the end of that item's stretch. With a current stretch of 7 to 9 and a next one of 10 to
        // 12, values 7 to 12 are accepted and 13 is not.
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        GetItemElementRange(m_current, first, last);
        if (m_current + 1 < m_items->GetCount())
        {
            std::uint32_t nextFirst = 0;
            GetItemElementRange(m_current + 1, nextFirst, last);
        }
        return q >= first && q <= last ? u : -1;
    }
    return -1;
}

bool CIndexGuidanceLandmarksRecognizer::Recognize(std::uint32_t index,
                                                  CMyUnkPtr<CItemsCollectionI>& landmarks)
{
    if (!m_items || !m_path)
        throw std::runtime_error("Generic exception");
    // FindElement reads the item index from here, so this has to come before the call.
    m_current = index;
    const CMyUnkPtr<CRouteItemI> item = ReadLandmarkRouteItem(*m_items, index, "Generic exception");
    if (!IsGuidanceManeuver(*item))
        return false;
    const std::int64_t e = FindElement();
    if (e < 0 || e >= m_path->GetElementCount())
        return false;
    SPathPosition position;
    item->GetPosition(position);
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    // A double holds every 32-bit element index exactly.
    data->SetDouble(kRecAttrLandmarkElement, static_cast<double>(e));
    CMyUnkPtr<CItemsCollectionImpl> made = MakeMyUnk<CItemsCollectionImpl>();
    // The item is placed at the maneuver's own position, not on the element that carries the name,
    // so the stage sorts it next to the maneuver.
    AddLandmarkItem(*m_path, position, kLandmarkCodeAttributeGuidance, m_text, data, *made);
    return HandOutLandmarks(made, landmarks);
}

// ---- passage ----

CIndexPassageLandmarksRecognizer::CIndexPassageLandmarksRecognizer(
    const CMyUnkPtr<CDirectionsNetworkI>& network, const CMyUnkPtr<CLngStringGeneratorI>& text)
    : m_network(network), m_text(text)
{
    m_nameAttribute = FindLandmarkAttribute(*m_network, u"LANDMARK_PASSAGE_NAME");
    m_positionAttribute = FindLandmarkAttribute(*m_network, u"LANDMARK_PASSAGE_POSITION");
}

CIndexPassageLandmarksRecognizer::~CIndexPassageLandmarksRecognizer() = default;

void CIndexPassageLandmarksRecognizer::Init(const CMyUnkPtr<CPathI>& path,
                                            const CMyUnkPtr<CItemsCollectionI>& items)
{
    m_path = path;
    m_items = items;
}

void CIndexPassageLandmarksRecognizer::Release()
{
    m_path.Release();
    m_items.Release();
}

bool CIndexPassageLandmarksRecognizer::Recognize(std::uint32_t index,
                                                 CMyUnkPtr<CItemsCollectionI>& landmarks)
{
    if (!m_items || !m_path)
        throw std::runtime_error("Generic exception");
    const CMyUnkPtr<CRouteItemI> item = ReadLandmarkRouteItem(*m_items, index, "Generic exception");
    // Events are passed over; only the other items have their stretch searched.
    if (item->GetKind() == kRouteItemEvent)
        return false;
    SPathPosition from;
    SPathPosition to;
    item->GetPosition(from);
    if (!FindNextItemPosition(m_path->GetElementCount(), *m_items, index, to))
        ThrowUserError();
    CMyUnkPtr<CItemsCollectionImpl> made = MakeMyUnk<CItemsCollectionImpl>();
    // The end element is included even if the stretch stops at its start, since the position test
    // inside the loop decides what lies on the stretch.
    for (std::uint32_t u = from.element; u <= to.element; ++u)
    {
        const CMyVector<CMyString>* names = m_network->GetStringListValue(u, m_nameAttribute);
        const CMyVector<double>* positions = m_network->GetDoubleListValue(u, m_positionAttribute);
        // Entry k of both lists is one landmark; a name without a position is not told.
        const std::int32_t count = names == nullptr || positions == nullptr
                                       ? 0
                                       : std::min(names->GetSize(), positions->GetSize());
        for (std::int32_t k = 0; k < count; ++k)
        {
            // The listed value is used unconverted as the fraction on element u. A landmark
            // exactly at either end is kept: if the stretch starts on this element at 30, one at
            // 20 is skipped and one at 30 is told.
            const SPathPosition at(u, (*positions)[k]);
            if (at < from || to < at)
                continue;
            CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
            data->SetDouble(kRecAttrLandmarkElement, u);
            // An element can list several landmarks, so the list index is stored as well to tell
            // them apart.
            data->SetDouble(kRecAttrLandmarkPassage, k);
            AddLandmarkItem(*m_path, at, kLandmarkCodeAttributePassage, m_text, data, *made);
        }
        // If the end element is the largest 32-bit value, the increment would wrap to 0 and the
        // loop would never end.
        if (u == 0xFFFFFFFFu)
            break;
    }
    return HandOutLandmarks(made, landmarks);
}
