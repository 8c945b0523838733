#pragma once

// CImpactParamsProvider: the origin settings a position token's definition gives through its
// parameters "SystemKey", "Origin", "Position" and "ElementType".

#include "core/CMyUnkPtr.h"
#include "language/SOriginSetting.h"

class CDirConfigTokenI;
class CIdentifiersCache;

class CImpactParamsProvider
{
  public:
    // The parameters of definition read over the origin settings in which no origin is given. An
    // "Origin" text that is no origin kind names a custom part, looked up in identifiers (may be
    // empty) without being added. Throws std::runtime_error "Not implemented" for a text that
    // matches no accepted value or an identifier the cache does not know.
    static void ReadOrigin(const CMyUnkPtr<CDirConfigTokenI>& definition,
                           const CMyUnkPtr<CIdentifiersCache>& identifiers,
                           SOriginSetting& setting);
};
