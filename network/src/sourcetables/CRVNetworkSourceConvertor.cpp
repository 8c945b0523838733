#include "core/CMyUnkWrap.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkElementsStorage.h"
#include "network/CNetworkSourceConvertorI.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <vector>

using rovadel::host::INetworkEdge;
using rovadel::host::INetworkElement;

namespace
{
// What the platform answered for one element index, kept with the record it was asked for: an
// index given to another record (a new route, appended elements) asks the platform again.
struct SSourceAnswer
{
    std::uint32_t kind = kElementKindNone;
    std::uint32_t elementId = kNoElementId;
    std::uint32_t along = 0;
    std::uint32_t sourceId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t alongFlag = 1;
    // 0 not asked yet, 1 read, 2 refused (no edge, or its positions cannot be read).
    std::uint32_t positions = 0;
    double from = 0.0;
    double to = 0.0;

    bool Answers(const SNetworkElement& record) const noexcept
    {
        return kind != kElementKindNone && kind == record.kind && elementId == record.elementId &&
               along == record.along;
    }
};
} // namespace

// Sources, feature ids and positions do not change while the network is open, and the names,
// shapes and field evaluators ask for the same elements again and again: each index's answer is
// kept, so that the platform element is queried once per element.
class CRVNetworkSourceConvertor : public CNetworkSourceConvertorI
{
  public:
    explicit CRVNetworkSourceConvertor(const CMyUnkPtr<CNetworkElementsStorage>& storage)
        : m_storage(storage)
    {
    }

    bool GetSourcePositions(std::uint32_t element,
                            std::uint32_t& sourceId,
                            std::uint32_t& sourceObjectId,
                            double& fromPosition,
                            double& toPosition,
                            std::uint32_t& along) override
    {
        SSourceAnswer* answer = Answer(element);
        if (answer == nullptr)
            return false;
        sourceId = answer->sourceId;
        sourceObjectId = answer->objectId;
        along = answer->alongFlag;
        if (answer->positions == 0)
            answer->positions = ReadPositions(element, answer->from, answer->to) ? 1 : 2;
        if (answer->positions != 1)
            return false;
        fromPosition = answer->from;
        toPosition = answer->to;
        return true;
    }

    bool GetSource(std::uint32_t element,
                   std::uint32_t& sourceId,
                   std::uint32_t& sourceObjectId,
                   std::uint32_t& along) override
    {
        const SSourceAnswer* answer = Answer(element);
        if (answer == nullptr)
            return false;
        sourceId = answer->sourceId;
        sourceObjectId = answer->objectId;
        along = answer->alongFlag;
        return true;
    }

  private:
    // The kept answer of element, asked for now when none is kept for its record; null when the
    // element cannot be queried or its ids cannot be read (nothing is kept then).
    SSourceAnswer* Answer(std::uint32_t element)
    {
        if (!m_storage)
            return nullptr;
        const CMyUnkPtr<CNetworkIDConvertor>& index = m_storage->GetIndex();
        if (index && m_storage->GetQuery() != nullptr && element < index->GetRecordCount())
        {
            if (m_query != m_storage->GetQuery())
            {
                m_answers.clear();
                m_query = m_storage->GetQuery();
            }
            if (element >= m_answers.size())
                m_answers.resize(std::max<std::size_t>(element + 1, index->GetRecordCount()));
            SSourceAnswer& kept = m_answers[element];
            const SNetworkElement& record = index->GetRecord(element);
            if (kept.Answers(record))
                return &kept;
            SSourceAnswer read;
            if (!ReadSource(element, read))
                return nullptr;
            read.kind = record.kind;
            read.elementId = record.elementId;
            read.along = record.along;
            kept = read;
            return &kept;
        }
        // Not an index the element index gave out: the storage answers (and refuses) as it does.
        SSourceAnswer read;
        return ReadSource(element, read) ? &(m_uncached = read) : nullptr;
    }

    bool ReadSource(std::uint32_t element, SSourceAnswer& answer)
    {
        ComPtr<INetworkElement> queried;
        if (!m_storage->QueryElement(element, queried) || !queried)
            return false;
        std::int32_t source = 0;
        std::int32_t oid = 0;
        if (FAILED(queried->get_SourceID(&source)) || FAILED(queried->get_OID(&oid)))
            return false;
        std::uint32_t flag = 1;
        ComPtr<INetworkEdge> edge;
        if (SUCCEEDED(queried.As(edge)) && edge)
        {
            std::int32_t direction = 0;
            if (FAILED(edge->get_Direction(&direction)))
                return false;
            if (direction == rovadel::host::kEdgeAgainst)
                flag = 0;
        }
        answer.sourceId = static_cast<std::uint32_t>(source);
        answer.objectId = static_cast<std::uint32_t>(oid);
        answer.alongFlag = flag;
        return true;
    }

    bool ReadPositions(std::uint32_t element, double& from, double& to)
    {
        ComPtr<INetworkElement> queried;
        if (!m_storage->QueryElement(element, queried))
            return false;
        ComPtr<INetworkEdge> edge;
        if (FAILED(queried.As(edge)) || !edge)
            return false;
        return SUCCEEDED(edge->QueryPositions(&from, &to));
    }

    CMyUnkPtr<CNetworkElementsStorage> m_storage;
    rovadel::host::INetworkQuery* m_query = nullptr;
    std::vector<SSourceAnswer> m_answers;
    SSourceAnswer m_uncached;
};

CMyUnkPtr<CNetworkSourceConvertorI>
CreateNetworkSourceConvertor(const CMyUnkPtr<CNetworkElementsStorage>& storage)
{
    return MakeMyUnk<CRVNetworkSourceConvertor>(storage);
}
