#pragma once

// The available languages of a configuration and their resources, parsed on first use.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CMyUnknownI;
class CDirConfigResourceI;

class CDirLanguagesI
{
  public:
    // The number of language names: the subfolder languages, then the default language.
    virtual std::uint32_t GetCount() = 0;
    // Name number index; an empty text outside 0..count-1.
    virtual const char16_t* GetName(std::int32_t index) = 0;
    // The resources of the language of exactly this name, parsed on first use; false when there
    // is no such language or its file cannot be read (a later call tries the file again).
    virtual std::uint32_t GetResources(const char16_t* name,
                                       CMyUnkPtr<CDirConfigResourceI>& resources) = 0;
    // The same for the default language.
    virtual std::uint32_t GetDefaultResources(CMyUnkPtr<CDirConfigResourceI>& resources) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CDirLanguagesI() = default;
};

// The name of the language that fits the requested locale name best, owned by languages; null
// when none fits. A language fits when its name is a prefix of the request ignoring letter case
// that ends at a '-' or at the request's end; the one matching most '-'-separated parts wins, the
// first of equals in list order.
const char16_t* FindClosestLanguage(const CMyUnkPtr<CDirLanguagesI>& languages,
                                    const char16_t* request);
