#pragma once

// CLLNamesListReaderI: reads the road names of one source row, field by field (the fields of the
// source's name generator, CNameGenI). A caller fetches a row, reads the fields it needs and
// releases the row. Road names handed out are pooled: the reader refills a free one (one that
// nobody else holds) at the next read, so a caller keeps a name only by holding a reference.

#include "core/CMyUnkPtr.h"

#include <cstdint>

class CRoadNameI;

class CLLNamesListReaderI
{
  public:
    // Fetches the row of the source object id: true; false when the reader has no fields or the
    // table has no such row.
    virtual bool Fetch(std::uint32_t objectId) = 0;
    // Drops the fetched row.
    virtual void Release() = 0;
    // The number of name fields.
    virtual std::uint32_t GetEntryCount() = 0;
    // The road name the fetched row holds in name field field: true; false when every component
    // is empty. A value that cannot be read throws std::runtime_error "User erro.".
    virtual bool Read(std::int32_t field, CMyUnkPtr<CRoadNameI>& name) = 0;
    // Releases every pooled road name.
    virtual void ClearCache() = 0;
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CLLNamesListReaderI() = default;
    CLLNamesListReaderI(const CLLNamesListReaderI&) = default;
    CLLNamesListReaderI& operator=(const CLLNamesListReaderI&) = default;
    virtual ~CLLNamesListReaderI() = default;
};
