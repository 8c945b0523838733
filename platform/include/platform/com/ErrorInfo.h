#pragma once

// COM error information: the error object interfaces and the calling thread's error slot.
//
// Each thread has one slot. SetErrorInfo puts an error object into it (replacing and releasing the
// one there), GetErrorInfo takes it out (the slot is empty afterwards), as on Windows.

#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

// Read side of an error object.
struct IErrorInfo : IUnknown
{
    ROVADEL_INTERFACE(IErrorInfo, "1CF2B120-547D-101B-8E65-08002B2BD119");

    // The IID of the interface that reported the error.
    virtual HRESULT GetGUID(GUID* guid) = 0;
    // Each text getter hands out a new BSTR the caller frees (null when the text was never set).
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(std::uint32_t* helpContext) = 0;
};

// Write side of an error object; every setter copies its text (null sets the text unset).
struct ICreateErrorInfo : IUnknown
{
    ROVADEL_INTERFACE(ICreateErrorInfo, "22F03340-547D-101B-8E65-08002B2BD119");

    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(std::uint32_t helpContext) = 0;
};

// Answered by objects whose failures come with error information.
struct ISupportErrorInfo : IUnknown
{
    ROVADEL_INTERFACE(ISupportErrorInfo, "DF0B3D60-548F-101B-8E65-08002B2BD119");

    // S_OK when failures of interface riid set error information, S_FALSE otherwise.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

// A new, empty error object (GUID_NULL, no texts, help context 0) with count 1; it answers
// IUnknown, ICreateErrorInfo and IErrorInfo. E_POINTER for a null out pointer, E_OUTOFMEMORY.
HRESULT CreateErrorInfo(ICreateErrorInfo** creator);
// Replaces the calling thread's error object with info (counted; null clears the slot). reserved
// must be 0 (else E_INVALIDARG).
HRESULT SetErrorInfo(std::uint32_t reserved, IErrorInfo* info);
// Hands the calling thread's error object to the caller and empties the slot: S_OK with the object,
// S_FALSE with null when there is none. E_POINTER for a null out pointer.
HRESULT GetErrorInfo(std::uint32_t reserved, IErrorInfo** info);

namespace rovadel::com
{
// Puts a new error object of these texts into the calling thread's slot: iid the interface that
// failed (null: none), source and description (null: unset). Nothing when it cannot be made.
void SetThreadErrorInfo(const GUID* iid,
                        const char16_t* source,
                        const char16_t* description) noexcept;
} // namespace rovadel::com
