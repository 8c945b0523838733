#pragma once

#include "geometry/Shape.h"
#include "host/ComObject.h"
#include "host/geometry/Envelope.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

namespace rovadel::host::detail
{
// The host envelope: XY bounds (or empty), Z and M ranges (NaN when unset), awareness and
// spatial reference.
class EnvelopeObject final
    : public ComObject<IEnvelopeZM, IZAware, IMAware, IClone, IPersistStream, IXMLSerialize>
{
  public:
    EnvelopeObject();

    // IGeometry
    HRESULT get_GeometryType(std::int32_t* type) override;
    HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
    HRESULT SetEmpty() override;
    HRESULT get_SpatialReference(ISpatialReference** reference) override;
    HRESULT putref_SpatialReference(ISpatialReference* reference) override;
    HRESULT Project(ISpatialReference* target) override;
    HRESULT QueryEnvelope(IEnvelope* envelope) override;
    HRESULT get_Envelope(IEnvelope** envelope) override;
    // IEnvelope
    HRESULT get_XMin(double* value) override;
    HRESULT get_YMin(double* value) override;
    HRESULT get_XMax(double* value) override;
    HRESULT get_YMax(double* value) override;
    HRESULT put_XMin(double value) override;
    HRESULT put_YMin(double value) override;
    HRESULT put_XMax(double value) override;
    HRESULT put_YMax(double value) override;
    HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) override;
    HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) override;
    HRESULT get_Width(double* value) override;
    HRESULT get_Height(double* value) override;
    HRESULT Union(IEnvelope* other) override;
    // IEnvelopeZM
    HRESULT QueryZRange(double* zmin, double* zmax) override;
    HRESULT PutZRange(double zmin, double zmax) override;
    HRESULT QueryMRange(double* mmin, double* mmax) override;
    HRESULT PutMRange(double mmin, double mmax) override;
    // IZAware, IMAware
    HRESULT get_ZAware(VARIANT_BOOL* aware) override;
    HRESULT put_ZAware(VARIANT_BOOL aware) override;
    HRESULT DropZs() override;
    HRESULT get_MAware(VARIANT_BOOL* aware) override;
    HRESULT put_MAware(VARIANT_BOOL aware) override;
    HRESULT DropMs() override;
    // IClone
    HRESULT Clone(IClone** copy) override;
    HRESULT Assign(IClone* source) override;
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
    // IPersistStream and IXMLSerialize (GeometryPersistence.cpp; forms in docs/persistence.md)
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT Serialize(IXMLSerializeData* data) override;
    HRESULT Deserialize(IXMLSerializeData* data) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_Envelope; }

  private:
    HRESULT GetBound(double Bounds::*field, double* value) const;
    // Sets one bound; an empty envelope first becomes the point (value, value).
    HRESULT SetBound(double Bounds::*field, double value);

    Bounds m_bounds;
    bool m_zAware = false;
    bool m_mAware = false;
    ComPtr<ISpatialReference> m_reference;
};
} // namespace rovadel::host::detail
