#pragma once

// The host spatial reference over a coordinate system read by PROJ (traditional GIS axis order).

#include "geometry/CoordinateSystem.h"
#include "host/ComObject.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <memory>
#include <string>

namespace rovadel::host::detail
{
class SpatialReferenceObject final : public ComObject<IProjectedCoordinateSystem,
                                                      IGeographicCoordinateSystem,
                                                      ISpatialReferenceResolution,
                                                      ISpatialReferenceZUnit,
                                                      ISpatialReferenceMResolution,
                                                      IClone,
                                                      IPersistStream,
                                                      IXMLSerialize>
{
  public:
    SpatialReferenceObject() = default;

    // A reference over system, which must be projected or geographic (E_INVALIDARG otherwise).
    static HRESULT Create(std::shared_ptr<const CoordinateSystem> system, ISpatialReference** out);

    // The system; null for a reference made empty and not yet loaded.
    const CoordinateSystem* System() const noexcept { return m_system.get(); }
    // Text that is equal for equal coordinate systems made the same way (empty for an empty
    // reference); keys the transformation cache.
    const std::string& Key() const noexcept;
    bool SameSystem(const SpatialReferenceObject& other) const;

    // ISpatialReference
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_FactoryCode(std::int32_t* code) override;
    HRESULT ExportToWkt(BSTR* wkt) override;
    HRESULT GetMDomain(double* mmin, double* mmax) override;
    HRESULT SetMDomain(double mmin, double mmax) override;
    // IProjectedCoordinateSystem, IGeographicCoordinateSystem
    HRESULT get_CoordinateUnit(ILinearUnit** unit) override;
    HRESULT get_CoordinateUnit(IAngularUnit** unit) override;
    HRESULT get_Datum(IDatum** datum) override;
    HRESULT get_PrimeMeridian(IPrimeMeridian** meridian) override;
    // ISpatialReferenceResolution
    HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) override;
    HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution) override;
    HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) override;
    HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution) override;
    // ISpatialReferenceZUnit
    HRESULT get_ZCoordinateUnit(ILinearUnit** unit) override;
    // ISpatialReferenceMResolution
    HRESULT get_MResolution(double* resolution) override;
    HRESULT put_MResolution(double resolution) override;
    HRESULT SetMResolutionToDomain() override;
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
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_SpatialReference; }

  private:
    // Makes this reference the one written as wkt, with the given settings (Load, Deserialize).
    void Restore(const std::u16string& wkt, const double (&settings)[5]);

    // Metres per unit of x and y (projected), radians per unit (geographic).
    double XYStandardFactor() const;
    double ZMetersPerUnit() const;
    void CopySettingsFrom(const SpatialReferenceObject& other);
    // As CopySettingsFrom, taking what other holds (other is left for destruction).
    void TakeSettingsFrom(SpatialReferenceObject& other);
    // The kind, resolutions and M domain of other.
    void CopyValuesFrom(const SpatialReferenceObject& other);

    // Shared with the copies; replaced only where the reference is made or assigned. Null in a
    // reference made empty (the creatable class) until Load or Deserialize.
    std::shared_ptr<const CoordinateSystem> m_system;
    bool m_projected = false;
    double m_xyResolution = 0.0001;
    double m_zResolution = 0.0001;
    double m_mResolution = 0.0001;
    double m_mMin = -100000.0;
    double m_mMax = -100000.0 + 9007199254740992.0 * 0.0001;
};

// Our spatial reference behind reference, or null.
inline SpatialReferenceObject* AsSpatialReferenceObject(IUnknown* reference) noexcept
{
    return dynamic_cast<SpatialReferenceObject*>(reference);
}
} // namespace rovadel::host::detail
