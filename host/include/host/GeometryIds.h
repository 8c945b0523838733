#pragma once

// The identifiers of the host's geometry and spatial-reference objects, role by role.
//
// Interface ids are kept as text so that each interface can declare its own id with
// ROVADEL_INTERFACE(Self, ids::kIid...); class ids are GUID constants for activation through the
// class registry. Ids marked "ours" name roles that have no fixed id of the host; every other id is
// the host's own and must not change.

#include "platform/com/Guid.h"

// Class ids are compared by value: every module keeps its own copy (no symbol for the loader to
// look up at start).
#pragma GCC visibility push(hidden)

namespace rovadel::host::ids
{
// ---- interfaces: geometry -----------------------------------------------------------------------
// Any geometry: type, emptiness, spatial reference, projection, envelope.
inline constexpr char kIidGeometry[] = "1B07790D-38C5-11D0-92D2-00805F7C28B0";
// A point: x, y, z, m.
inline constexpr char kIidPoint[] = "1B077915-38C5-11D0-92D2-00805F7C28B0";
// An envelope: its four bounds.
inline constexpr char kIidEnvelope[] = "1B077914-38C5-11D0-92D2-00805F7C28B0";
// An envelope with its Z and M ranges.
inline constexpr char kIidEnvelopeZM[] = "13000717-B2FB-4207-9524-AAA876CD5427";
// Z awareness (read and set).
inline constexpr char kIidZAware[] = "EFEEB8B3-DC23-11D2-9F2E-00C04F6BDF0D";
// M awareness (read, set, drop all measures).
inline constexpr char kIidMAware[] = "52C59396-D744-11D2-9F34-00C04F6BDF06";
// Point collection: count, point i, copy point i into a point, update, add, remove.
inline constexpr char kIidPointCollection[] = "DE08A214-4FC2-11D1-834E-0000F8775BE9";
// Bulk vertex access: consecutive vertices as x, y or x, y, z (also the point-collection role).
inline constexpr char kIidVertexAccess[] = "773F7279-AEFB-11D5-8112-00C04FA0ADF8";
// Part collection: part count and part k.
inline constexpr char kIidPartCollection[] = "C801565E-99CA-11D0-82F7-0000F8034032";
// Geometry collection: parts as geometries, append another geometry's parts (also the
// point-collection role of a new polyline).
inline constexpr char kIidGeometryCollection[] = "B3FE6B20-4FC2-11D1-834E-0000F8775BE9";
// Curve: length, point at a distance or ratio, sub-curve.
inline constexpr char kIidCurve[] = "1B077916-38C5-11D0-92D2-00805F7C28B0";
// Curve measured in 3D.
inline constexpr char kIidCurve3D[] = "AC4D3DA2-4B76-48DD-B393-2468452CA30D";
// Measures: set measures between two values.
inline constexpr char kIidMeasures[] = "FD5E17EC-D717-11D2-9F34-00C04F6BDF06";
// Vertex reduction with a tolerance, in 2D and in 3D.
inline constexpr char kIidVertexReduction[] = "4AFF82E0-F984-11D1-BCA7-0000F875BCCE";
inline constexpr char kIidVertexReduction3D[] = "6774DF52-07A6-4509-9523-50B4C485BB52";
// Copy: clone, assign, equality (geometries, envelopes, spatial references).
inline constexpr char kIidClone[] = "9BFF8AEB-E415-11D0-943C-080009EEBECB";

// ---- interfaces: spatial references -------------------------------------------------------------
// Any spatial reference: name, code, text form, M domain.
inline constexpr char kIidSpatialReference[] = "4434D680-F4DA-11D1-BCA6-0000F875BCCE";
// Projected coordinate system: its linear unit.
inline constexpr char kIidProjectedCoordinateSystem[] = "F94E4C00-1DD1-11B2-BF4E-08002022F573";
// Geographic coordinate system: its angular unit, datum and prime meridian.
inline constexpr char kIidGeographicCoordinateSystem[] = "40870D80-1DD2-11B2-BF4C-08002022F573";
// XY and Z resolutions.
inline constexpr char kIidSpatialReferenceResolution[] = "833AC5B9-20E3-4896-8D55-770F4E90A2E4";
// The unit of z values, whose factor bounds the Z resolution.
inline constexpr char kIidSpatialReferenceZUnit[] = "170572BF-545C-45A8-A45D-0D33C79441C7";
// M resolution, and fitting it to the M domain (the operation without arguments).
inline constexpr char kIidSpatialReferenceMResolution[] = "587DC301-2766-4597-A3E5-9FA152329EB8";
// Units and components of coordinate systems (ours).
inline constexpr char kIidLinearUnit[] = "8B61A2FF-0F79-454F-B082-9466B985A5C0";
inline constexpr char kIidAngularUnit[] = "06CC00C0-877E-4966-8451-E1C70CA822E2";
inline constexpr char kIidDatum[] = "EDF9F530-9BE6-4E8A-BB78-28BC009BB3D1";
inline constexpr char kIidPrimeMeridian[] = "1D379D16-053C-4EB7-8292-4B71AD821B12";
// A dataset's spatial reference and extent (feature classes, network datasets).
inline constexpr char kIidGeoDataset[] = "34C20004-4D3C-11D0-92D8-00805F7C28B0";

// ---- interfaces: test support (ours) ------------------------------------------------------------
// Makes one object refuse chosen interfaces (host/ComObject.h).
inline constexpr char kIidInterfaceRefusal[] = "A574772E-A0F4-4771-A932-B57EDCA32A46";

// ---- classes ------------------------------------------------------------------------------------
inline constexpr CLSID CLSID_Point =
    rovadel::com::ParseGuid("00A5CB41-52DA-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_Multipoint =
    rovadel::com::ParseGuid("00A5CB40-52DA-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_Polyline =
    rovadel::com::ParseGuid("30707210-52D5-11D0-A8F2-00608C85EDE5");
inline constexpr CLSID CLSID_Envelope =
    rovadel::com::ParseGuid("30707212-52D5-11D0-A8F2-00608C85EDE5");
// Ours: polygons (rings as parts) read from feature classes.
inline constexpr CLSID CLSID_Polygon =
    rovadel::com::ParseGuid("A81325A4-889A-42DE-811C-4CBCB711067D");
// Ours: one part of a polyline as handed out by the part collections (a path).
inline constexpr CLSID CLSID_Path = rovadel::com::ParseGuid("65A78EAA-E4DA-4DDF-AD87-3B5B351373AB");
// Ours: spatial references; created by the factory functions of SpatialReferenceFactory.h, not
// through the class registry.
inline constexpr CLSID CLSID_SpatialReference =
    rovadel::com::ParseGuid("33BDDD28-5F9A-4778-887D-BA08BEB1BAB5");
} // namespace rovadel::host::ids

#pragma GCC visibility pop
