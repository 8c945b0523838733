#include "core/CMyUnkWrap.h"
#include "host/network/NetworkQuery.h"
#include "network/CNetworkElementsStorage.h"
#include "network/CNetworkSourceConvertorI.h"
#include "platform/com/ComPtr.h"

using rovadel::host::INetworkEdge;
using rovadel::host::INetworkElement;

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
        if (!GetSource(element, sourceId, sourceObjectId, along))
            return false;
        ComPtr<INetworkElement> queried;
        if (!m_storage->QueryElement(element, queried))
            return false;
        ComPtr<INetworkEdge> edge;
        if (FAILED(queried.As(edge)) || !edge)
            return false;
        double from = 0.0;
        double to = 0.0;
        if (FAILED(edge->QueryPositions(&from, &to)))
            return false;
        fromPosition = from;
        toPosition = to;
        return true;
    }

    bool GetSource(std::uint32_t element,
                   std::uint32_t& sourceId,
                   std::uint32_t& sourceObjectId,
                   std::uint32_t& along) override
    {
        ComPtr<INetworkElement> queried;
        if (!m_storage || !m_storage->QueryElement(element, queried) || !queried)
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
        sourceId = static_cast<std::uint32_t>(source);
        sourceObjectId = static_cast<std::uint32_t>(oid);
        along = flag;
        return true;
    }

  private:
    CMyUnkPtr<CNetworkElementsStorage> m_storage;
};

CMyUnkPtr<CNetworkSourceConvertorI>
CreateNetworkSourceConvertor(const CMyUnkPtr<CNetworkElementsStorage>& storage)
{
    return MakeMyUnk<CRVNetworkSourceConvertor>(storage);
}
