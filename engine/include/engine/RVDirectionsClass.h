#pragma once

// "Directions": the table with one row per route that the exporter writes, and the buffer of one
// row with the source of its "Directions" blob.

#include "engine/RVDirectionClass.h"
#include "engine/RVDirectionFeatureBuffer.h"
#include "host/Json.h"
#include "platform/com/ComPtr.h"

#include <cstddef>

// Classes of geometry type 2 (multipoint) with 5 required and 6 optional fields and no coded
// field.
class RVDirectionsClass final : public RVDirectionClassBase<5, 6>
{
  public:
    // The descriptors' numbers, in field order.
    enum FieldNumber : std::size_t
    {
        kRouteID,
        kName,
        kTotalMeters,
        kTotalMinutes,
        kDirections,
        kStartTime,
        kEndTime,
        kStartUTCOffset,
        kEndUTCOffset,
        kTotalWaitMinutes,
        kTotalViolationMinutes,
    };

    // name: the class to create, or null for a schema that only binds. Throws std::bad_alloc.
    explicit RVDirectionsClass(const char16_t* name);
};

// One "Directions" row: ten values written in their order, then the blob: the content object of
// the blob source (the JSON writer the route's items went into) into "Directions", null without a
// source.
class RVDirectionsFeatureBuffer final : public RVDirectionFeatureBuffer
{
  public:
    // The value numbers.
    enum ValueNumber : std::size_t
    {
        kRouteID,
        kName,
        kTotalMinutes,
        kTotalWaitMinutes,
        kTotalViolationMinutes,
        kTotalMeters,
        kStartTime,
        kEndTime,
        kStartUTCOffset,
        kEndUTCOffset,
    };

    // A buffer over a schema that outlives it.
    explicit RVDirectionsFeatureBuffer(const RVDirectionsClass& schema);

    HRESULT Write(rovadel::host::IFeatureBuffer* buffer) override;

    // The source of the blob, kept until replaced (null: none).
    void SetBlobSource(rovadel::host::IJSONWriter* source) noexcept { m_blobSource = source; }
    rovadel::host::IJSONWriter* BlobSource() const noexcept { return m_blobSource.Get(); }

  private:
    const RVDirectionClassField& m_blobField;
    ComPtr<rovadel::host::IJSONWriter> m_blobSource;
};
