#pragma once

// CLngTokenAttribute: a bare identifier in an expression: the directions attribute of that name
// read at the element the item (or the context's origin) names.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "tokens/CLngTextTokenBase.h"

#include <cstdint>

class CDirectionsNetworkI;

// Copies at most n - 1 characters of source (a valid surrogate pair is one character and is never
// split), stopping at its terminator, into destination, which holds destinationUnits UTF-16 units,
// and terminates the copy; never writes past the buffer. n = 0 (or an empty buffer) leaves the
// destination untouched; n = 1 writes only the terminator. Answers the units copied.
std::uint32_t WideStrCopyChars(char16_t* destination,
                               std::uint32_t destinationUnits,
                               const char16_t* source,
                               std::uint32_t n) noexcept;

class CLngTokenAttribute : public CLngTextTokenBase
{
  public:
    // The identifier of length characters at name; the network (may be empty) is asked for the
    // attribute once, here.
    CLngTokenAttribute(const char16_t* name,
                       std::uint32_t length,
                       CMyUnkPtr<CDirectionsNetworkI> network,
                       CMyUnkPtr<CLngTokenResultCache> cache);
    ~CLngTokenAttribute() override;

    // The value at the item's element; false (the empty result) when the network does not know
    // the name or the origin names no element. Throws std::runtime_error "Not implemented" when
    // the caller record gives no current item.
    bool GetText(const CLngGenerationContext* context, const char16_t*& text) override;

    // The value of element as text: integers and doubles through "%d", texts as they are; null
    // for any other value type. Throws std::runtime_error "Generic exception" when the attribute
    // has no description.
    const char16_t* ReadValueText(std::uint32_t element);

    const CMyString& GetName() const noexcept { return m_name; }
    bool IsFound() const noexcept { return m_found != 0; }

  private:
    std::uint32_t m_attribute = 0;
    CMyString m_name;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyString m_number;
    std::uint32_t m_found = 0;
};
