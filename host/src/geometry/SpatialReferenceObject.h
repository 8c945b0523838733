#pragma once

// The host spatial reference over an OGRSpatialReference (traditional GIS axis order).

#include "host/ComObject.h"
#include "host/geometry/Geometry.h"
#include "host/geometry/SpatialReference.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <ogr_spatialref.h>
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

    // A reference over srs, which must be projected or geographic (E_INVALIDARG otherwise).
    static HRESULT Create(const OGRSpatialReference& srs, ISpatialReference** out);

    const OGRSpatialReference& Ogr() const noexcept { return m_srs; }
    // Text that is equal for equal coordinate systems made the same way; keys the
    // transformation cache.
    const std::string& Key() const noexcept { return m_key; }
    bool SameSystem(const SpatialReferenceObject& other) const;
    // Makes the text ExportToWkt answers once, for this reference and its copies, rather than at
    // each call. Only for a reference nothing else holds yet.
    void KeepExportedWkt() { m_wkt = ExportedWkt(m_srs); }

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
    // The text ExportToWkt answers, made from srs (empty when it cannot be made).
    static std::string ExportedWkt(const OGRSpatialReference& srs);

    // Metres per unit of x and y (projected), radians per unit (geographic).
    double XYStandardFactor() const;
    double ZMetersPerUnit() const;
    void CopySettingsFrom(const SpatialReferenceObject& other);
    // As CopySettingsFrom, taking what other holds (other is left for destruction).
    void TakeSettingsFrom(SpatialReferenceObject& other);
    // The kind, resolutions and M domain of other.
    void CopyValuesFrom(const SpatialReferenceObject& other);

    OGRSpatialReference m_srs;
    std::string m_key;
    // ExportedWkt of m_srs when kept (KeepExportedWkt), copied with it; else empty. m_srs changes
    // only where it is made or copied.
    std::string m_wkt;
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
