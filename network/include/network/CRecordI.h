#pragma once

// One record of a table: its field values as typed values, its object id and its shape.

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "core/CRDataType.h"
#include "route/CDirShapeI.h"

#include <cstdint>

class CRecordI
{
  public:
    virtual ~CRecordI() = default;

    // The number of fields of the record's table.
    virtual std::uint32_t GetFieldCount() = 0;
    // The value of field index (a field-list position of the table) into value: true; false when
    // there is no such field, the host cannot read it or its value does not fit the field's type.
    virtual bool GetValue(std::uint32_t index, CMyUnkPtr<CRDataType>& value) = 0;
    // The object id; true.
    virtual bool GetObjectId(std::uint32_t& id) = 0;
    // The record's shape, built once and kept: true; false when the record has no shape. Throws
    // what the shape builder throws for geometry it cannot represent.
    virtual bool GetShape(CMyUnkPtr<CDirShapeI>& shape) = 0;
    // The vertices of the record's shape when it is a non-empty single-part line, read straight
    // into points (its z values into values, emptied for a shape without them) as GetShape would
    // hold them: true. False when the record offers no such read or its shape is anything else
    // (GetShape then answers, and fails, as always). Throws std::bad_alloc only.
    virtual bool ReadLineVertices(CMyVector<SPointF64>& points, CMyVector<double>& values)
    {
        return false;
    }
    // The text GetValue would give for field index as a String value, where the record's row
    // keeps it: true, and null for the null String. False when the field is no String field,
    // the row keeps no text for it, or GetValue would change the text (a trailing space trimmed);
    // GetValue then answers. The text is valid until the record or its row is next changed.
    virtual bool PeekText(std::uint32_t /*index*/, const char16_t*& text)
    {
        text = nullptr;
        return false;
    }
    // The counting face.
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CRecordI() = default;
    CRecordI(const CRecordI&) = default;
    CRecordI& operator=(const CRecordI&) = default;
};
