#pragma once

#include "geometry/ShapeObject.h"
#include "host/geometry/Curve.h"
#include "host/geometry/PointCollection.h"

namespace rovadel::host::detail
{
// Multipoints, polylines, paths, polygons and rings: one class, the kind telling which faces it
// answers (curves and measures only for lines, parts only for polylines and polygons).
class MultipartObject final : public ShapeObject<ICurve,
                                                 ICurve3D,
                                                 IGeometryCollection,
                                                 IPartCollection,
                                                 IVertexAccess,
                                                 IZAware,
                                                 IMAware,
                                                 IMeasures,
                                                 IVertexReduction,
                                                 IVertexReduction3D,
                                                 IClone>
{
  public:
    // type: kGeometryMultipoint, kGeometryPolyline, kGeometryPath, kGeometryPolygon, kGeometryRing.
    explicit MultipartObject(std::int32_t type);

    // IPointCollection, IVertexAccess
    HRESULT get_PointCount(std::int32_t* count) override;
    HRESULT get_Point(std::int32_t i, IPoint** point) override;
    HRESULT QueryPoint(std::int32_t i, IPoint* point) override;
    HRESULT UpdatePoint(std::int32_t i, IPoint* point) override;
    HRESULT AddPoint(IPoint* point) override;
    HRESULT AddPointCollection(IPointCollection* other) override;
    HRESULT RemovePoints(std::int32_t index, std::int32_t count) override;
    HRESULT QueryWKSPoints(std::int32_t index, std::int32_t count, WKSPoint* points) override;
    HRESULT QueryWKSPointZs(std::int32_t index, std::int32_t count, WKSPointZ* points) override;
    HRESULT AddWKSPoints(std::int32_t count, const WKSPoint* points) override;
    // IPartCollection, IGeometryCollection
    HRESULT get_PartCount(std::int32_t* count) override;
    HRESULT get_Part(std::int32_t k, IGeometry** part) override;
    HRESULT get_GeometryCount(std::int32_t* count) override;
    HRESULT get_Geometry(std::int32_t k, IGeometry** part) override;
    HRESULT AddGeometry(IGeometry* geometry) override;
    HRESULT AddGeometryCollection(IGeometryCollection* other) override;
    HRESULT RemoveGeometries(std::int32_t index, std::int32_t count) override;
    // ICurve, ICurve3D
    HRESULT get_Length(double* length) override;
    HRESULT QueryFromPoint(IPoint* point) override;
    HRESULT QueryToPoint(IPoint* point) override;
    HRESULT QueryPointAlong(std::int32_t extension,
                            double distance,
                            VARIANT_BOOL asRatio,
                            IPoint* point) override;
    HRESULT GetSubcurve(double from, double to, VARIANT_BOOL asRatio, ICurve** piece) override;
    HRESULT ReverseOrientation() override;
    HRESULT get_Length3D(double* length) override;
    HRESULT QueryPointAlong3D(std::int32_t extension,
                              double distance,
                              VARIANT_BOOL asRatio,
                              IPoint* point) override;
    HRESULT GetSubcurve3D(double from, double to, VARIANT_BOOL asRatio, ICurve** piece) override;
    // IMeasures, IVertexReduction, IVertexReduction3D
    HRESULT SetMsBetween(double from, double to) override;
    HRESULT Generalize(double maxOffset) override;
    HRESULT Generalize3D(double maxOffset) override;

  protected:
    void* FindInterface(REFIID iid) noexcept override;
    const CLSID& ObjectClassId() const noexcept override;
    ComPtr<IClone> NewSameKind() override;

  private:
    bool IsLine() const noexcept;
    HRESULT PointAlong(
        std::int32_t extension, double distance, VARIANT_BOOL asRatio, bool in3D, IPoint* point);
    HRESULT Subcurve(double from, double to, VARIANT_BOOL asRatio, bool in3D, ICurve** piece);
    // A new geometry of part k (a path or ring) or, for a multipoint, point k.
    HRESULT PartGeometry(std::int32_t k, IGeometry** part);
};

// A new multipart geometry holding shape (its type decides the kind).
ComPtr<IGeometry> NewMultipart(Shape shape);
// The same, or a point for a shape of type kGeometryPoint (of at most one vertex).
ComPtr<IGeometry> NewGeometry(Shape shape);
} // namespace rovadel::host::detail
