/*
 * Defines the layout of the directions class, a multipoint class with eleven fields, and the row
 * buffer that fills it. Ten of the fields go through the base buffer's tables; the Directions blob
 * is kept apart, because its content is fetched from m_blobSource at the time of writing. Write
 * runs the base version first and then adds the blob.
 */
#include "engine/RVDirectionsClass.h"

#include "DescriptorTable.h"
#include "host/geometry/Geometry.h"
#include "platform/com/AutomationOwners.h"

#include <array>

using rovadel::engine::detail::DescriptorRow;
using rovadel::engine::detail::MakeDescriptor;
using namespace rovadel::host;

namespace
{
using Table = RVDirectionsClass;

constexpr std::array<DescriptorRow, Table::kFieldCount> kFields = {{
    {kFieldInteger, u"RouteID", u"Route ID", 0},
    {kFieldString, u"Name", u"Name", 1024},
    {kFieldDouble, u"TotalMeters", u"Total Meters", 0},
    {kFieldDouble, u"TotalMinutes", u"Total Minutes", 0},
    {kFieldBlob, u"Directions", u"Directions", 0},
    {kFieldDate, u"StartTime", u"Start Time", 0},
    {kFieldDate, u"EndTime", u"End Time", 0},
    {kFieldDouble, u"StartUTCOffset", u"Start Time: Offset from UTC in Minutes", 0},
    {kFieldDouble, u"EndUTCOffset", u"End Time: Offset from UTC in Minutes", 0},
    {kFieldDouble, u"TotalWaitMinutes", u"Total Wait Minutes", 0},
    {kFieldDouble, u"TotalViolationMinutes", u"Total Violation Minutes", 0},
}};

// Value numbers do not follow the field table: TotalMinutes is value 2 and TotalMeters value 5,
// although TotalMeters is the earlier of the two in the table. A value number must therefore not
// be used as a field number.
constexpr std::uint8_t kFieldOfValue[] = {
    Table::kRouteID,
    Table::kName,
    Table::kTotalMinutes,
    Table::kTotalWaitMinutes,
    Table::kTotalViolationMinutes,
    Table::kTotalMeters,
    Table::kStartTime,
    Table::kEndTime,
    Table::kStartUTCOffset,
    Table::kEndUTCOffset,
};

// The values in their own order.
constexpr std::uint8_t kWriteOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
static_assert(std::size(kWriteOrder) == std::size(kFieldOfValue));
} // namespace

RVDirectionsClass::RVDirectionsClass(const char16_t* name)
    : RVDirectionClassBase(kGeometryMultipoint, name)
{
    for (std::size_t i = 0; i < kFieldCount; ++i)
        SetField(i, MakeDescriptor(kFields[i]));
}

RVDirectionsFeatureBuffer::RVDirectionsFeatureBuffer(const RVDirectionsClass& schema)
    : RVDirectionFeatureBuffer(schema, kFieldOfValue, kWriteOrder),
      m_blobField(schema.Field(RVDirectionsClass::kDirections))
{
}

HRESULT RVDirectionsFeatureBuffer::Write(IFeatureBuffer* buffer)
{
    HRESULT hr = RVDirectionFeatureBuffer::Write(buffer);
    if (FAILED(hr))
        return hr;
    rovadel::com::VariantOwner blob;
    // Null is the starting content, so a row without a source or content overwrites the blob of
    // the row before.
    blob.Get()->vt = VT_NULL;
    if (m_blobSource)
    {
        ComPtr<IUnknown> content;
        // By now the base has handed over the shape and the other values, so a failure here leaves
        // the buffer with those but without this row's blob.
        if (FAILED(hr = m_blobSource->get_Content(content.Put())))
            return hr;
        if (content)
        {
            blob.Get()->vt = VT_UNKNOWN;
            // Detach moves the reference into the variant; the clear in WriteFieldValue releases
            // it after the put.
            blob.Get()->punkVal = content.Detach();
        }
    }
    return WriteFieldValue(buffer, m_blobField, *blob.Get());
}
