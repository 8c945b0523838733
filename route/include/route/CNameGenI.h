#pragma once

// CNameGenI: the name fields of one network source: "Shield" when the source has shields, then
// "Name" for the primary name field set and "Name1", "Name2", ... for the alternate sets. Each
// field has components, one per key, whose source field names the generator gives; the kind of a
// key says how names are compared (3: a difference makes another street, 4: a variant of the
// street, 2: a minor difference) and whether it belongs to the base name (kinds 3 and 4).
//
// CNameValueMapI: a lookup that replaces a raw field value, such as a shield type code by its
// description.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

// Component kinds.
inline constexpr std::uint32_t kNameKindMinor = 2;
inline constexpr std::uint32_t kNameKindStreet = 3;
inline constexpr std::uint32_t kNameKindVariant = 4;
// The field index of a component that has no source field.
inline constexpr std::uint32_t kNoNameField = 0xFFFFFFFFu;

class CNameValueMapI
{
  public:
    // The text that replaces text: true; false when the map does not know it.
    virtual bool Lookup(const char16_t* text, const char16_t*& found) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CNameValueMapI() = default;
    CNameValueMapI(const CNameValueMapI&) = default;
    CNameValueMapI& operator=(const CNameValueMapI&) = default;
    virtual ~CNameValueMapI() = default;
};

class CNameGenI
{
  public:
    // The kind of key k: {2, 3, 3, 4, 2, 2, 2, 2} for keys 0 to 7; 0 for any other key.
    virtual std::uint32_t GetComponentKind(std::uint32_t k) = 0;
    virtual std::uint32_t GetFieldCount() = 0;
    // The name of field f ("Shield", "Name", "Name1", ...); empty past the count.
    virtual void GetFieldName(std::uint32_t f, CMyString& name) = 0;
    // The number of keys: 8.
    virtual std::uint32_t GetComponentCount() = 0;
    // The source field that holds key k of field f; empty when there is none.
    virtual void GetComponentValue(std::uint32_t f, std::uint32_t k, CMyString& value) = 0;
    // The number of components of field f: 8 for a name field, 2 or 1 for the shield field.
    virtual std::uint32_t GetFieldComponentCount(std::uint32_t f) = 0;
    // The key of component position p of field f.
    virtual std::uint32_t GetComponentID(std::uint32_t f, std::uint32_t p) = 0;
    // The value map of key k of field f (the shield descriptions for the shield type): true;
    // false when the component has none.
    virtual bool GetValueMap(std::uint32_t f, std::uint32_t k, CMyUnkPtr<CNameValueMapI>& map) = 0;
    // The number of fields a slot walks: the field count.
    virtual std::uint32_t GetFieldCountForSlot(std::uint32_t slot) = 0;
    // The field a slot reads at position: the position, except that the alternate slots (1 and
    // up) of a source with shield read the Name field before the Shield field.
    virtual std::uint32_t MapFieldIndex(std::uint32_t slot, std::uint32_t position) = 0;
    virtual void
    GetMappedFieldName(std::uint32_t slot, std::uint32_t position, CMyString& name) = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CNameGenI() = default;
    CNameGenI(const CNameGenI&) = default;
    CNameGenI& operator=(const CNameGenI&) = default;
    virtual ~CNameGenI() = default;
};
