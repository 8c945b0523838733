#pragma once

// A forward cursor over the records a selection found. It is opened once by Reset and then only
// moves forward; records it hands out keep their table alive.

#include "core/CMyUnkPtr.h"
#include "network/CRecordI.h"
#include "platform/com/HResult.h"

#include <cstdint>

class CRecBrowserI
{
  public:
    virtual ~CRecBrowserI() = default;

    // Opens the browser on its first record: true when there is one. A second Reset answers
    // false: a browser cannot be rewound.
    virtual bool Reset() = 0;
    // Hands out the current record and moves to the next one: true; false at the end. A record
    // is handed out even when fetching the one after it fails; the browser is then at its end and
    // GetFetchStatus tells the failure. A current record whose object id cannot be read answers
    // false and ends the browser the same way.
    virtual bool Next(CMyUnkPtr<CRecordI>& record) = 0;
    // True when there is no current record.
    virtual bool AtEnd() = 0;
    // Skips the records whose object id is below id (records come in ascending id order) and hands
    // out the first other one without moving past it: true; false at the end. The record may have
    // a larger id than asked. A failed host read throws "Generic exception".
    virtual bool MoveTo(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) = 0;
    // S_OK while every fetch and id read of Next succeeded; otherwise the failure of the first one
    // that did not, which ended the browser early.
    virtual HRESULT GetFetchStatus() = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRecBrowserI() = default;
    CRecBrowserI(const CRecBrowserI&) = default;
    CRecBrowserI& operator=(const CRecBrowserI&) = default;
};
