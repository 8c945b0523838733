#pragma once

// Configuration model: the network section of a style (attributes read by directions, their
// value maps and origins, the routing plug-ins), the generation locale and the road-name setup.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirLocaleI;
class CNamesSetupI;
class CDirConfigAttributesI;
class CDirValueMapI;
class CDirConfigPluginsI;

// The one configuration node that changes after parsing: the generator sets its locale and the
// road-name setup is built on first request.
class CDirConfigNetworkI
{
  public:
    // False when no locale has been set.
    virtual std::uint32_t GetLocale(CMyUnkPtr<CDirLocaleI>& locale) = 0;
    // Replaces the held locale.
    virtual void SetLocale(const CMyUnkPtr<CDirLocaleI>& locale) = 0;
    // Built from the attribute names on first request; false when that build fails.
    virtual std::uint32_t GetNamesSetup(CMyUnkPtr<CNamesSetupI>& setup) = 0;
    virtual std::uint32_t GetAttributes(CMyUnkPtr<CDirConfigAttributesI>& attributes) = 0;
    virtual std::uint32_t GetPlugins(CMyUnkPtr<CDirConfigPluginsI>& plugins) = 0;

  protected:
    virtual ~CDirConfigNetworkI() = default;
};

// Origin kinds of a configured attribute.
enum EDirAttributeOrigin : std::uint32_t
{
    eAttributeOriginNetwork = 0, // "network." prefix
    eAttributeOriginSource = 1   // "source." prefix
};

// The configured attributes in document order. An index outside 0..count-1 reads as a record
// with an empty name and nothing else.
class CDirConfigAttributesI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    virtual const char16_t* GetName(std::int32_t index) = 0;
    virtual std::uint32_t GetDefault(std::int32_t index, const char16_t*& value) = 0;
    virtual std::uint32_t GetValueMap(std::int32_t index, CMyUnkPtr<CDirValueMapI>& map) = 0;
    virtual std::uint32_t
    GetOrigin(std::int32_t index, const char16_t*& name, std::uint32_t& kind) = 0;

  protected:
    virtual ~CDirConfigAttributesI() = default;
};

// Raw attribute values mapped to other values (exact, case-sensitive keys).
class CDirValueMapI
{
  public:
    // The value stored under key; the text stays valid while the map lives, whatever is looked
    // up afterwards.
    virtual std::uint32_t Lookup(const char16_t* key, const char16_t*& value) = 0;

  protected:
    virtual ~CDirValueMapI() = default;
};

// The routing plug-ins in document order. An index outside 0..count-1 gives an empty id and a
// sensitivity of 0.
class CDirConfigPluginsI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    virtual const char16_t* GetId(std::int32_t index) = 0;
    virtual double GetSensitivity(std::int32_t index) = 0;

  protected:
    virtual ~CDirConfigPluginsI() = default;
};
