#pragma once

#include "geometry/ShapeObject.h"
#include "host/geometry/Point.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

namespace rovadel::host::detail
{
// The host point: a shape of no vertex (empty) or one.
class PointObject final
    : public ShapeObject<IPoint, IZAware, IMAware, IClone, IPersistStream, IXMLSerialize>
{
  public:
    PointObject();

    HRESULT QueryCoords(double* x, double* y) override;
    HRESULT PutCoords(double x, double y) override;
    HRESULT get_X(double* x) override;
    HRESULT put_X(double x) override;
    HRESULT get_Y(double* y) override;
    HRESULT put_Y(double y) override;
    HRESULT get_Z(double* z) override;
    HRESULT put_Z(double z) override;
    HRESULT get_M(double* m) override;
    HRESULT put_M(double m) override;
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
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_Point; }
    ComPtr<IClone> NewSameKind() override;

  private:
    // The one vertex, made (at NaN, NaN) when the point is empty.
    Vertex& Coordinates();
    // z and m are kept while the point is empty, so that they can be set before x and y.
    Vertex m_pending;
};
} // namespace rovadel::host::detail
