#pragma once

// Configuration model: one language's strings and lookup mappings.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CDirConfigMapI;

class CDirConfigResourceI
{
  public:
    virtual const char16_t* GetId() = 0;
    virtual const char16_t* GetDescription() = 0;
    virtual std::uint32_t IsDefault() = 0;
    // The string of exactly this id (letter case included); an empty text when not found.
    virtual std::uint32_t GetString(const char16_t* id, const char16_t*& text) = 0;
    // The lookup mapping of exactly this id.
    virtual std::uint32_t GetLookupMapping(const char16_t* id, CMyUnkPtr<CDirConfigMapI>& map) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirConfigResourceI() = default;
};

// Key/value pairs in document order with an optional default value.
class CDirConfigMapI
{
  public:
    virtual std::uint32_t GetCount() = 0;
    // The value of pair index; an empty text for an index outside 0..count-1.
    virtual const char16_t* GetValue(std::int32_t index) = 0;
    // The first pair whose key equals key ignoring letter case.
    virtual std::uint32_t FindKey(const char16_t* key, std::uint32_t& index) = 0;
    virtual std::uint32_t GetDefaultValue(const char16_t*& value) = 0;

  protected:
    virtual ~CDirConfigMapI() = default;
};
