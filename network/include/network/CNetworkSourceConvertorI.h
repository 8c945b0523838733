#pragma once

// Which source feature, and which span of it, an element of the route stands for.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CNetworkElementsStorage;

class CNetworkSourceConvertorI
{
  public:
    // GetSource, then the element's from and to positions on its source feature (fractions, in
    // the element's direction): false when GetSource fails or the element is no edge (the source
    // ids and the along flag are written even then) or its positions cannot be read.
    virtual bool GetSourcePositions(std::uint32_t element,
                                    std::uint32_t& sourceId,
                                    std::uint32_t& sourceObjectId,
                                    double& fromPosition,
                                    double& toPosition,
                                    std::uint32_t& along) = 0;
    // The source id and object id of the element's feature, and whether it is travelled along
    // the feature's digitized direction (1; junctions and turns always 1): false when the element
    // cannot be queried or its ids cannot be read.
    virtual bool GetSource(std::uint32_t element,
                           std::uint32_t& sourceId,
                           std::uint32_t& sourceObjectId,
                           std::uint32_t& along) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CNetworkSourceConvertorI() = default;
    CNetworkSourceConvertorI(const CNetworkSourceConvertorI&) = default;
    CNetworkSourceConvertorI& operator=(const CNetworkSourceConvertorI&) = default;
    virtual ~CNetworkSourceConvertorI() = default;
};

// The convertor over the element storage. Throws std::bad_alloc only.
CMyUnkPtr<CNetworkSourceConvertorI>
CreateNetworkSourceConvertor(const CMyUnkPtr<CNetworkElementsStorage>& storage);
