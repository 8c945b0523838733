#pragma once

// The value boxes a table hands out when its records are read. The cache keeps one holder per value
// type and reuses it whenever no caller holds it any more, so reading a field normally allocates
// nothing; a holder still held is never overwritten (a fresh value object is made instead). The
// null values are shared per cache. Handed-out values keep the cache alive.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyUnkWrap.h"
#include "core/CRDataTypeImpl.h"

#include <cstdint>

class CRDataTypeCache
{
  public:
    CRDataTypeCache();
    virtual ~CRDataTypeCache();
    CRDataTypeCache(const CRDataTypeCache&) = delete;
    CRDataTypeCache& operator=(const CRDataTypeCache&) = delete;

    // Each Make releases what value held first, so a caller reading into the same pair again lets
    // the holder be reused; on failure value is left empty.
    // A non-null INT32 value: 1, or 0 when a new value object cannot be made.
    int MakeInt32(std::int32_t number, CMyUnkPtr<CRDataType>& value);
    // A non-null FLOAT64 value: 1, or 0 as MakeInt32.
    int MakeFloat64(double number, CMyUnkPtr<CRDataType>& value);
    // A String value of text without its trailing white space; null or empty text gives the null
    // String. 1, or 0 after a caught failure.
    int MakeString(const char16_t* text, CMyUnkPtr<CRDataType>& value);
    void GetNullInt32(CMyUnkPtr<CRDataType>& value);
    void GetNullFloat64(CMyUnkPtr<CRDataType>& value);
    void GetNullString(CMyUnkPtr<CRDataType>& value);

    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

    // Makes the holders count the cache while they are held; CreateDataTypeCache calls it.
    void AttachHolders();

  private:
    CMyUnkWrap<CINT32TypeImpl> m_int32;
    CMyUnkWrap<CFLOAT64TypeImpl> m_float64;
    CMyUnkWrap<CStringTypeImpl> m_string;
    CMyUnkWrap<CINT32TypeImpl> m_nullInt32;
    CMyUnkWrap<CFLOAT64TypeImpl> m_nullFloat64;
    CMyUnkWrap<CStringTypeImpl> m_nullString;
    CMyString m_scratch;
};

// A new cache. Throws std::bad_alloc when memory runs out.
void CreateDataTypeCache(CMyUnkPtr<CRDataTypeCache>& cache);
