#pragma once

// The values of one row of an output table before it is written, and the load-only switch around
// a bulk write.
//
//   RVDirectionLineFeatureBuffer row(lines);          // lines: a created or bound schema
//   row.SetShape(polyline);
//   row.SetInteger(RVDirectionLineFeatureBuffer::kRouteID, 1);
//   row.Write(hostBuffer);                            // then insert hostBuffer
//
// A value goes to the field its descriptor located; a value whose field the class lacks is not
// written and keeps its content. Values are held as the host tables take them: integers VT_I4,
// lengths, minutes and offsets VT_R8, times VT_R8 holding OLE dates, texts VT_BSTR.

#include "engine/RVDirectionClass.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Geometry.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class RVDirectionFeatureBuffer
{
  public:
    virtual ~RVDirectionFeatureBuffer();
    RVDirectionFeatureBuffer(const RVDirectionFeatureBuffer&) = delete;
    RVDirectionFeatureBuffer& operator=(const RVDirectionFeatureBuffer&) = delete;

    // Hands the row to a host feature buffer: the shape (then released here), then every value
    // in the member's order through WriteFieldValue. A null where this very buffer got a null at
    // the last write is left as the buffer holds it. The first failure is answered.
    virtual HRESULT Write(rovadel::host::IFeatureBuffer* buffer);

    // The row's shape, kept by reference until the next write.
    void SetShape(rovadel::host::IGeometry* shape) noexcept { m_shape = shape; }
    rovadel::host::IGeometry* Shape() const noexcept { return m_shape.Get(); }

    std::size_t ValueCount() const noexcept { return m_values.size(); }
    // Value i (the member's value numbers); VT_NULL until set, and again once written.
    VARIANT& Value(std::size_t i) noexcept { return m_values[i]; }
    const VARIANT& Value(std::size_t i) const noexcept { return m_values[i]; }
    // The descriptor value i is written to.
    const RVDirectionClassField& FieldOf(std::size_t i) const noexcept { return *m_fields[i]; }

    void SetInteger(std::size_t i, std::int32_t value) noexcept;
    // Also lengths, minutes, offsets and times (OLE dates).
    void SetDouble(std::size_t i, double value) noexcept;
    // Throws std::bad_alloc (the value is then null).
    void SetText(std::size_t i, std::u16string_view text);
    void SetNull(std::size_t i) noexcept;

  protected:
    // fieldOfValue: for each value number, the position of its descriptor among the schema's
    // descriptors; writeOrder: the value numbers in the order they are written.
    RVDirectionFeatureBuffer(const RVDirectionClass& schema,
                             std::span<const std::uint8_t> fieldOfValue,
                             std::span<const std::uint8_t> writeOrder);

  private:
    ComPtr<rovadel::host::IGeometry> m_shape;
    std::vector<const RVDirectionClassField*> m_fields;
    std::vector<VARIANT> m_values;
    std::span<const std::uint8_t> m_order;
    // The buffer the last write went to whole (kept, so that no other takes its address), and
    // the values it left null there.
    ComPtr<rovadel::host::IFeatureBuffer> m_written;
    std::vector<bool> m_nullWritten;
};

// Writes value into the buffer at the field's position when that position is above 0 (not the
// object id; an unlocated or excluded field has -1) and makes value null; the answer of the
// buffer. Otherwise nothing is written, value keeps its content, and the answer is S_OK.
HRESULT WriteFieldValue(rovadel::host::IRowBuffer* buffer,
                        const RVDirectionClassField& field,
                        VARIANT& value);

// Puts featureClass into its load-only mode for a bulk write: holder takes the class's load-mode
// face (null when the class has none, and then nothing happens), the class's load preparation
// runs when it has one, and the switch goes on. The answer of the switch (S_OK without a face).
HRESULT BeginClassLoad(ComPtr<rovadel::host::IClassLoad>& holder,
                       rovadel::host::IFeatureClass* featureClass);
// Switches the load-only mode of the holder's class off and releases the holder. The thread's
// error information from before the switch is put back, so that the failure which ended a write
// keeps its description. The answer of the switch (S_OK for an empty holder): switching off
// commits what was loaded, and a failure means the rows are not stored.
HRESULT EndClassLoad(ComPtr<rovadel::host::IClassLoad>& holder);
