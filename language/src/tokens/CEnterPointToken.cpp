#include "tokens/CEnterPointToken.h"

#include "config/CDirConfigTokenI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "generator/CRouteItemI.h"
#include "generator/SDirOutputRecord.h"
#include "network/CDataSourceCollection.h"
#include "network/CTableI.h"
#include "platform/com/HResult.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CDistanceCalculatorI.h"
#include "route/ShapeCutting.h"
#include "tokens/OutputRecordAccess.h"

#include <stdexcept>
#include <utility>

namespace
{

constexpr std::uint32_t kParamMaxDistance = 103;
constexpr std::uint32_t kParamDataSource = 104;

[[noreturn]] void ThrowUserError() { throw std::runtime_error("User erro."); }

// Frees a work buffer made for one call.
class CLocalShapeBuffer
{
  public:
    CLocalShapeBuffer() = default;
    CLocalShapeBuffer(const CLocalShapeBuffer&) = delete;
    CLocalShapeBuffer& operator=(const CLocalShapeBuffer&) = delete;
    ~CLocalShapeBuffer() { FreePolylineBuffer(buffer); }
    SPolylineBuffer buffer;
};

} // namespace

CEnterPointToken::CEnterPointToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                   CMyUnkPtr<CDataSourceCollection> dataSources,
                                   CMyUnkPtr<CDirectionsNetworkI> network,
                                   CMyUnkPtr<CLngTokenResultCache> cache)
    : m_network(std::move(network)), m_dataSources(std::move(dataSources)),
      m_cache(std::move(cache))
{
    EnsureImplemented(m_network && m_network->GetTables(m_distance) && m_distance);
    const char16_t* name = nullptr;
    std::uint32_t index = 0;
    CMyUnkPtr<CCustomDataSourceI> source;
    CMyUnkPtr<CTableI> table;
    CMyUnkPtr<CDataSourceFieldsDescI> fields;
    if (!m_dataSources || !definition || definition->GetParam(kParamDataSource, name) == 0 ||
        name == nullptr || !m_dataSources->Find(name, index) ||
        !m_dataSources->GetItem(index, source) || !source || !source->GetTable(table) || !table ||
        !source->GetFieldsDesc(fields) || !fields || !fields->GetFirstFieldIndex(m_firstField) ||
        !fields->GetSecondFieldIndex(m_secondField))
        return;
    const char16_t* maxDistance = nullptr;
    if (definition->GetParam(kParamMaxDistance, maxDistance) == 0 || maxDistance == nullptr)
        ThrowUserError();
    m_maxDistance = TextToDouble(maxDistance);
    m_table = std::move(table);
    m_label = MakeMyUnk<CTableLabelFormatter>(m_table, m_secondField, m_cache);
    m_shapeBound = m_network->FindAttribute(u"SHAPE", m_shape) ? 1u : 0u;
}

CEnterPointToken::~CEnterPointToken() = default;

void CEnterPointToken::Generate(const CLngGenerationContext* context,
                                CMyUnkPtr<CLngTokenResultI>& result)
{
    if (!m_table)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t index = 0;
    ReadCurrentItem(context, item, index);
    SPathPosition p;
    item->GetPosition(p);
    EnsureImplemented(m_shapeBound != 0);
    CMyUnkPtr<CDirShapeI> shape = m_network->GetShapeValue(p.element, m_shape);
    EnsureImplemented(static_cast<bool>(shape));

    // The fill's own work buffer when it has one; otherwise one for this call.
    SDirOutputRecord* record = FindOutputRecord(context);
    CLocalShapeBuffer local;
    SPolylineBuffer* buffer = record != nullptr ? record->shapeBuffer : nullptr;
    if (buffer == nullptr || !buffer->calculator)
    {
        local.buffer.calculator = m_distance;
        buffer = &local.buffer;
    }
    SPointF64 q;
    GetShapePointAtFraction(*buffer, *shape, p.fraction, q);

    std::uint32_t objectId = 0;
    if (FindNearestRecord(q, objectId))
        m_label->Convert(objectId, result);
    else
        m_cache->GetEmptyResult(result);
}

bool CEnterPointToken::FindNearestRecord(const SPointF64& q, std::uint32_t& objectId)
{
    // The search reaches MaxDistance miles around the point: the table turns the distance into
    // the units of its shapes, so that the search and the comparison below agree on any network.
    SEnvelopeF64 point;
    point.left = q.x;
    point.top = q.y;
    point.right = q.x;
    point.bottom = q.y;
    CMyUnkPtr<CRecBrowserI> browser;
    if (!m_table->SelectInExtent(m_firstField, point, m_maxDistance, browser) || !browser)
        ThrowUserError();
    double best = m_maxDistance;
    bool found = false;
    if (browser->Reset())
    {
        CMyUnkPtr<CRecordI> record;
        while (!browser->AtEnd())
        {
            if (!browser->Next(record) || !record)
                break;
            CMyUnkPtr<CDirShapeI> shape;
            if (!record->GetShape(shape) || !shape || shape->IsEmpty())
                continue;
            SPointF64 first;
            std::uint32_t copied = 0;
            double distance = 0.0;
            if (!shape->QueryPoints(0, &first, 1, copied) || copied != 1 ||
                !m_distance->GetDistance(first, q, distance))
                ThrowUserError();
            if (distance < best)
            {
                if (!record->GetObjectId(objectId))
                    ThrowUserError();
                best = distance;
                found = true;
            }
        }
    }
    if (browser->GetFetchStatus() != S_OK)
        ThrowUserError();
    return found;
}
