// Stream and XML forms of points, envelopes and spatial references (docs/persistence.md), and the
// registration that lets the readers recreate them.

#include "AutomationOwners.h"
#include "CreatableClasses.h"
#include "geometry/EnvelopeObject.h"
#include "geometry/PointObject.h"
#include "geometry/SpatialReferenceObject.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"
#include "platform/qm/Stream.h"
#include "platform/qm/String.h"
#include "platform/win/Crt.h"

#include <cmath>
#include <limits>

namespace rovadel::host
{
namespace
{
// Leads the stream form of points, envelopes and references alike. Load accepts this number alone,
// so a changed layout needs a new number, and a Load that still knows the old one if stored data
// is to stay readable.
constexpr std::int16_t kStreamVersion = 1;
// These bits are part of the stream form: Save combines them into one byte and Load tests them one
// by one, so their values must not change for stored data.
constexpr std::uint8_t kEmpty = 1;
constexpr std::uint8_t kZAware = 2;
constexpr std::uint8_t kMAware = 4;
// Stands for a coordinate that was not given, which 0 could not do because 0 is a valid position.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using com::ConstBstr;
using detail::BstrOwner;

// The element and type names of the forms, made once.
constexpr ConstBstr kTovuNamespace(c_xml_ns_tovu);
constexpr ConstBstr kPointType(u"Point");
constexpr ConstBstr kEnvelopeType(u"Envelope");
// Serves twice: as the name of the element in which a geometry nests its reference, and as the
// type name of the reference itself.
constexpr ConstBstr kSpatialReference(u"SpatialReference");
constexpr ConstBstr kX(u"X");
constexpr ConstBstr kY(u"Y");
constexpr ConstBstr kZ(u"Z");
constexpr ConstBstr kM(u"M");
constexpr ConstBstr kXMin(u"XMin");
constexpr ConstBstr kYMin(u"YMin");
constexpr ConstBstr kXMax(u"XMax");
constexpr ConstBstr kYMax(u"YMax");
constexpr ConstBstr kZMin(u"ZMin");
constexpr ConstBstr kZMax(u"ZMax");
// The M names are shared: on an envelope they hold its M range, on a spatial reference the M
// limits kept in m_mMin and m_mMax.
constexpr ConstBstr kMMin(u"MMin");
constexpr ConstBstr kMMax(u"MMax");
constexpr ConstBstr kWkt(u"WKT");
constexpr ConstBstr kWkid(u"WKID");
constexpr ConstBstr kXYResolution(u"XYResolution");
constexpr ConstBstr kZResolution(u"ZResolution");
constexpr ConstBstr kMResolution(u"MResolution");

// The flags byte of a point or an envelope, which is its own IZAware and IMAware.
template <class Geometry> std::uint8_t Flags(Geometry* geometry)
{
    // A getter that fails without writing leaves these values, which describe an empty geometry
    // without Z or M.
    VARIANT_BOOL empty = VARIANT_TRUE;
    VARIANT_BOOL z = VARIANT_FALSE;
    VARIANT_BOOL m = VARIANT_FALSE;
    geometry->get_IsEmpty(&empty);
    static_cast<IZAware*>(geometry)->get_ZAware(&z);
    static_cast<IMAware*>(geometry)->get_MAware(&m);
    // The VARIANT_BOOLs are tested rather than or-ed in, since VARIANT_TRUE is -1 and would set
    // every bit. A Z-aware point with coordinates gives 0 | 2 | 0 = 2; an empty one aware of both
    // gives 1 | 2 | 4 = 7.
    return static_cast<std::uint8_t>((empty ? kEmpty : 0) | (z ? kZAware : 0) | (m ? kMAware : 0));
}

// The readers call this after they have put the Z and M values, so the awareness that was stored
// is applied last, whatever those setters did to it.
template <class Geometry> void ApplyAwareness(Geometry* geometry, bool z, bool m)
{
    static_cast<IZAware*>(geometry)->put_ZAware(z ? VARIANT_TRUE : VARIANT_FALSE);
    static_cast<IMAware*>(geometry)->put_MAware(m ? VARIANT_TRUE : VARIANT_FALSE);
}

// Goes through SaveObject even when the geometry has no reference. The stream form is read by
// position and LoadReference expects an object here, whereas the XML form is read by name and can
// leave the element out.
HRESULT SaveReference(IGeometry* geometry, IStream* stream, std::int32_t clearDirty)
{
    ComPtr<ISpatialReference> reference;
    const HRESULT hr = geometry->get_SpatialReference(reference.Put());
    if (FAILED(hr))
        return hr;
    return SaveObject(reference.Get(), stream, clearDirty);
}

// Runs at the end of Load, after the coordinates were applied, so a failure here reports an error
// on a geometry that already holds its new coordinates.
HRESULT LoadReference(IGeometry* geometry, IStream* stream)
{
    ComPtr<ISpatialReference> reference;
    const HRESULT hr = LoadObject(reference.Put(), stream);
    if (FAILED(hr))
        return hr;
    return geometry->putref_SpatialReference(reference.Get());
}

// Named values of an XML element, each written only when asked.
HRESULT AddDoubles(IXMLSerializeData* data, std::initializer_list<std::pair<BSTR, double>> values)
{
    // Stops at the first failure; the values added before it stay in the element.
    for (const auto& [name, value] : values)
    {
        const HRESULT hr = data->AddDouble(name, value);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// The double under name: S_FALSE (value untouched) when absent.
HRESULT FindDouble(IXMLSerializeData* data, BSTR name, double& value)
{
    std::int32_t index = -1;
    // Any result but S_OK counts as absent, a failed search included. S_FALSE also passes
    // SUCCEEDED, so callers that need to know whether the value was there must compare with S_OK.
    if (data->Find(name, &index) != S_OK)
        return S_FALSE;
    return data->GetDouble(index, &value);
}

HRESULT SerializeReference(IGeometry* geometry, IXMLSerializeData* data)
{
    ComPtr<ISpatialReference> reference;
    const HRESULT hr = geometry->get_SpatialReference(reference.Put());
    // A geometry without a reference returns the successful hr here and writes no element.
    if (FAILED(hr) || !reference)
        return hr;
    return data->AddObject(kSpatialReference, reference.Get());
}

HRESULT DeserializeReference(IGeometry* geometry, IXMLSerializeData* data)
{
    std::int32_t index = -1;
    // A missing element clears the reference, so one that the geometry held before reading does
    // not survive next to the new coordinates.
    if (data->Find(kSpatialReference, &index) != S_OK)
        return geometry->putref_SpatialReference(nullptr);
    ComPtr<IUnknown> read;
    HRESULT hr = data->GetObject(index, kTovuNamespace, kSpatialReference, read.Put());
    if (FAILED(hr))
        return hr;
    return geometry->putref_SpatialReference(read.As<ISpatialReference>().Get());
}

// Marks the element with the pair of namespace and type name that RegisterXmlType ties to a class
// id. The name passed in has to be one of those in kXmlTypes.
HRESULT SetTypeName(IXMLSerializeData* data, BSTR name)
{
    HRESULT hr = data->put_TypeName(name);
    if (SUCCEEDED(hr))
        hr = data->put_TypeNamespaceURI(kTovuNamespace);
    return hr;
}

// Used by both registration and unregistration. Points and envelopes appear in kXmlTypes only:
// this code adds XML names for them but no class.
constexpr detail::CreatableClass kClasses[] = {
    // A reference to be loaded: meaningful once Load or Deserialize gave it its system.
    {&ids::CLSID_SpatialReference, u"Host.SpatialReference",
     detail::CreateNew<detail::SpatialReferenceObject>},
};

// The names must stay equal to those given to SetTypeName. If one side changed alone, elements
// would be written under a name that is not registered here.
constexpr struct
{
    const char16_t* typeName;
    const CLSID* clsid;
} kXmlTypes[] = {
    {u"Point", &ids::CLSID_Point},
    {u"Envelope", &ids::CLSID_Envelope},
    {u"SpatialReference", &ids::CLSID_SpatialReference},
};
} // namespace

// Registers the classes before the XML names that point to them. After a failure the loop
// registers nothing more and the first error is returned; what was registered by then stays until
// UnregisterGeometryPersistence.
HRESULT RegisterGeometryPersistence()
{
    HRESULT hr = detail::RegisterMissingClasses(kClasses);
    for (const auto& type : kXmlTypes)
        if (SUCCEEDED(hr))
            hr = qm::RegisterXmlType(c_xml_ns_tovu, type.typeName, *type.clsid);
    return hr;
}

// Undoes the registration in reverse order, so no XML name outlasts the class it leads to.
void UnregisterGeometryPersistence()
{
    for (const auto& type : kXmlTypes)
        qm::UnregisterXmlType(c_xml_ns_tovu, type.typeName);
    detail::UnregisterClasses(kClasses);
}

namespace detail
{
// ---- points -------------------------------------------------------------------------------------
HRESULT PointObject::GetClassID(CLSID* clsid) { return com::PutOut(clsid, ids::CLSID_Point); }
// S_OK means "changed" in IPersistStream. Changes are not tracked, so a container that asks is
// told to save each time, also right after a Save with clearDirty.
HRESULT PointObject::IsDirty() { return S_OK; }
HRESULT PointObject::GetSizeMax(ULARGE_INTEGER* size)
{
    // The first term is the version (2 bytes) and the flags (1 byte), the second the four doubles.
    return com::PutOut(size, ULARGE_INTEGER{3 + 32 + 16 + 1024});
}

HRESULT PointObject::Save(IStream* stream, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    // These values are what gets written if a getter leaves its argument alone. Z starts at 0 here
    // and in Deserialize, the others at NaN.
    double x = kNaN;
    double y = kNaN;
    double z = 0;
    double m = kNaN;
    QueryCoords(&x, &y);
    get_Z(&z);
    get_M(&m);
    // All four doubles are written even for an empty or unaware point, so the part before the
    // reference has one fixed layout. Only the flags tell which of the values count.
    const HRESULT hr = QmStreamWriteValues(stream, kStreamVersion, Flags(this), x, y, z, m);
    return FAILED(hr) ? hr : SaveReference(this, stream, clearDirty);
}

HRESULT PointObject::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    std::int16_t version = 0;
    std::uint8_t flags = 0;
    double x = 0, y = 0, z = 0, m = 0;
    // The version is read by itself, so an unknown layout is refused before any of it is
    // interpreted. The point is not touched until every value has been read.
    HRESULT hr = QmStreamReadValue(stream, version);
    if (SUCCEEDED(hr) && version != kStreamVersion)
        return E_FAIL;
    if (SUCCEEDED(hr))
        hr = QmStreamReadValues(stream, flags, x, y, z, m);
    if (FAILED(hr))
        return hr;
    // The flag decides about emptiness here, not the coordinates; x and y are read in either case
    // and dropped for an empty point.
    if ((flags & kEmpty) != 0)
        SetEmpty();
    else
        PutCoords(x, y);
    put_Z(z);
    put_M(m);
    ApplyAwareness(this, (flags & kZAware) != 0, (flags & kMAware) != 0);
    return LoadReference(this, stream);
}

HRESULT PointObject::Serialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            double x = kNaN, y = kNaN, z = 0, m = kNaN;
            QueryCoords(&x, &y);
            get_Z(&z);
            get_M(&m);
            const std::uint8_t flags = Flags(this);
            HRESULT hr = SetTypeName(data, kPointType);
            // The XML form has no flag for emptiness. X and Y are written in either case, and
            // Deserialize takes a NaN in one of them as an empty point.
            if (SUCCEEDED(hr))
                hr = AddDoubles(data, {{kX, x}, {kY, y}});
            // Z and M are left out when the point is not aware of them, because Deserialize
            // derives awareness from the presence of the element.
            if (SUCCEEDED(hr) && (flags & kZAware) != 0)
                hr = AddDoubles(data, {{kZ, z}});
            if (SUCCEEDED(hr) && (flags & kMAware) != 0)
                hr = AddDoubles(data, {{kM, m}});
            if (SUCCEEDED(hr))
                hr = SerializeReference(this, data);
            return hr;
        });
}

HRESULT PointObject::Deserialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            // NaN lets a missing X or Y show after the search, since FindDouble leaves the value
            // untouched.
            double x = kNaN, y = kNaN, z = 0, m = kNaN;
            HRESULT hr = S_OK;
            for (const auto& [name, value] : {std::pair{kX, &x}, std::pair{kY, &y}})
                if (SUCCEEDED(hr))
                    hr = FindDouble(data, name, *value);
            // An earlier failure is handed on through hasZ to hasM, so the single test below
            // covers all four searches. Without a failure, S_OK means present and S_FALSE absent:
            // with Z given and M missing, the point becomes Z-aware only.
            const HRESULT hasZ = SUCCEEDED(hr) ? FindDouble(data, kZ, z) : hr;
            const HRESULT hasM = SUCCEEDED(hasZ) ? FindDouble(data, kM, m) : hasZ;
            if (FAILED(hasM))
                return hasM;
            // One missing coordinate is enough to make the point empty; a lone X is not kept.
            if (std::isnan(x) || std::isnan(y))
                SetEmpty();
            else
                PutCoords(x, y);
            put_Z(z);
            put_M(m);
            ApplyAwareness(this, hasZ == S_OK, hasM == S_OK);
            return DeserializeReference(this, data);
        });
}

// ---- envelopes ----------------------------------------------------------------------------------
HRESULT EnvelopeObject::GetClassID(CLSID* clsid) { return com::PutOut(clsid, ids::CLSID_Envelope); }
HRESULT EnvelopeObject::IsDirty() { return S_OK; }
HRESULT EnvelopeObject::GetSizeMax(ULARGE_INTEGER* size)
{
    // As for points, but the second term is eight doubles, 64 bytes.
    return com::PutOut(size, ULARGE_INTEGER{3 + 64 + 16 + 1024});
}

HRESULT EnvelopeObject::Save(IStream* stream, std::int32_t clearDirty)
{
    if (stream == nullptr)
        return E_POINTER;
    // The order is XMin, YMin, XMax, YMax, ZMin, ZMax, MMin, MMax. Load and the names array in
    // Deserialize use the same order, so the three must change together.
    double b[8] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    QueryCoords(&b[0], &b[1], &b[2], &b[3]);
    QueryZRange(&b[4], &b[5]);
    QueryMRange(&b[6], &b[7]);
    const HRESULT hr = QmStreamWriteValues(stream, kStreamVersion, Flags(this), b);
    return FAILED(hr) ? hr : SaveReference(this, stream, clearDirty);
}

HRESULT EnvelopeObject::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    std::int16_t version = 0;
    std::uint8_t flags = 0;
    double b[8] = {};
    HRESULT hr = QmStreamReadValue(stream, version);
    if (SUCCEEDED(hr) && version != kStreamVersion)
        return E_FAIL;
    if (SUCCEEDED(hr))
        hr = QmStreamReadValues(stream, flags, b);
    if (FAILED(hr))
        return hr;
    // For an empty envelope the first four values are ignored; the Z and M ranges are applied all
    // the same.
    if ((flags & kEmpty) != 0)
        SetEmpty();
    else
        PutCoords(b[0], b[1], b[2], b[3]);
    PutZRange(b[4], b[5]);
    PutMRange(b[6], b[7]);
    ApplyAwareness(this, (flags & kZAware) != 0, (flags & kMAware) != 0);
    return LoadReference(this, stream);
}

HRESULT EnvelopeObject::Serialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            double b[8] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
            QueryCoords(&b[0], &b[1], &b[2], &b[3]);
            QueryZRange(&b[4], &b[5]);
            QueryMRange(&b[6], &b[7]);
            const std::uint8_t flags = Flags(this);
            HRESULT hr = SetTypeName(data, kEnvelopeType);
            // An empty envelope writes no corners at all, unlike a point, which writes X and Y
            // regardless.
            if (SUCCEEDED(hr) && (flags & kEmpty) == 0)
                hr = AddDoubles(data, {{kXMin, b[0]}, {kYMin, b[1]}, {kXMax, b[2]}, {kYMax, b[3]}});
            if (SUCCEEDED(hr) && (flags & kZAware) != 0)
                hr = AddDoubles(data, {{kZMin, b[4]}, {kZMax, b[5]}});
            if (SUCCEEDED(hr) && (flags & kMAware) != 0)
                hr = AddDoubles(data, {{kMMin, b[6]}, {kMMax, b[7]}});
            if (SUCCEEDED(hr))
                hr = SerializeReference(this, data);
            return hr;
        });
}

HRESULT EnvelopeObject::Deserialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            // Values that are not found stay NaN. There is no separate branch for an empty
            // envelope: its missing corners reach PutCoords as four NaNs.
            double b[8] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
            const BSTR names[8] = {kXMin, kYMin, kXMax, kYMax, kZMin, kZMax, kMMin, kMMax};
            HRESULT found[8] = {};
            for (int i = 0; i < 8; ++i)
            {
                found[i] = FindDouble(data, names[i], b[i]);
                if (FAILED(found[i]))
                    return found[i];
            }
            PutCoords(b[0], b[1], b[2], b[3]);
            PutZRange(b[4], b[5]);
            PutMRange(b[6], b[7]);
            // Indexes 4 and 6 are ZMin and MMin. The lower bound alone decides, so an element with
            // ZMax but no ZMin does not become Z-aware.
            ApplyAwareness(this, found[4] == S_OK, found[6] == S_OK);
            return DeserializeReference(this, data);
        });
}

// ---- spatial references -------------------------------------------------------------------------
HRESULT SpatialReferenceObject::GetClassID(CLSID* clsid)
{
    return com::PutOut(clsid, ids::CLSID_SpatialReference);
}
HRESULT SpatialReferenceObject::IsDirty() { return S_OK; }
HRESULT SpatialReferenceObject::GetSizeMax(ULARGE_INTEGER* size)
{
    // A fixed figure of 65536 bytes, not computed from the length of this reference's WKT.
    return com::PutOut(size, ULARGE_INTEGER{64 * 1024});
}

void SpatialReferenceObject::Restore(const std::u16string& wkt, const double (&settings)[5])
{
    // Reports errors by throwing an HRESULT, so callers must run inside RunAtBoundary, as Load and
    // Deserialize do. All checks come before the first change to a member: refused input leaves
    // the reference as it was.
    ComPtr<ISpatialReference> made;
    HRESULT hr = CreateSpatialReferenceFromText(crt::Utf16ToUtf8(wkt), made.Put());
    if (FAILED(hr))
        throw hr;
    SpatialReferenceObject* source = AsSpatialReferenceObject(made.Get());
    if (source == nullptr)
        throw E_UNEXPECTED;
    // Has to come before the comparisons below. Every ordered comparison with NaN is false, so a
    // NaN resolution would pass the test for <= 0.
    for (const double value : settings)
        if (!std::isfinite(value))
            throw E_INVALIDARG;
    // Resolutions must be above zero and the M limits must span something: limits of 0 and 0 are
    // refused, 0 and 1 accepted.
    if (settings[0] <= 0 || settings[1] <= 0 || settings[2] <= 0 || settings[3] >= settings[4])
        throw E_INVALIDARG;
    // The reference just made is held here only.
    TakeSettingsFrom(*source);
    // Set after TakeSettingsFrom so that the stored values win over those the new reference was
    // made with.
    m_xyResolution = settings[0];
    m_zResolution = settings[1];
    m_mResolution = settings[2];
    m_mMin = settings[3];
    m_mMax = settings[4];
}

// The second argument is ignored, as there is no changed state to clear.
HRESULT SpatialReferenceObject::Save(IStream* stream, std::int32_t)
{
    if (stream == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            // The text is exported before the first write, so a failed export leaves the stream
            // untouched.
            BstrOwner wkt;
            HRESULT hr = ExportToWkt(wkt.Put());
            if (FAILED(hr))
                return hr;
            hr = QmStreamWriteValue(stream, kStreamVersion);
            if (SUCCEEDED(hr))
                hr = WriteStringLen(wkt, SysStringLen(wkt), stream);
            // Load reads these five into its settings array by position, so their order must match
            // the indexes used in Restore.
            if (SUCCEEDED(hr))
                hr = QmStreamWriteValues(stream, m_xyResolution, m_zResolution, m_mResolution,
                                         m_mMin, m_mMax);
            return hr;
        });
}

HRESULT SpatialReferenceObject::Load(IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            std::int16_t version = 0;
            HRESULT hr = QmStreamReadValue(stream, version);
            if (FAILED(hr))
                return hr;
            if (version != kStreamVersion)
                return E_FAIL;
            qm::String wkt;
            hr = wkt.Read(stream);
            if (FAILED(hr))
                return hr;
            // Everything is read into locals first; the object changes only in Restore, once the
            // whole record has arrived.
            double settings[5] = {};
            hr = QmStreamReadValues(stream, settings);
            if (FAILED(hr))
                return hr;
            Restore(wkt.Str(), settings);
            return S_OK;
        });
}

HRESULT SpatialReferenceObject::Serialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            BstrOwner wkt;
            HRESULT hr = ExportToWkt(wkt.Put());
            std::int32_t code = 0;
            if (SUCCEEDED(hr))
                hr = get_FactoryCode(&code);
            if (SUCCEEDED(hr))
                hr = SetTypeName(data, kSpatialReference);
            if (SUCCEEDED(hr))
                hr = data->AddString(kWkt, wkt);
            // Zero means there is no code to write. Deserialize does not read this element: the
            // WKT alone determines the system.
            if (SUCCEEDED(hr) && code != 0)
                hr = data->AddInteger(kWkid, code);
            if (SUCCEEDED(hr))
                hr = AddDoubles(data, {{kXYResolution, m_xyResolution},
                                       {kZResolution, m_zResolution},
                                       {kMResolution, m_mResolution},
                                       {kMMin, m_mMin},
                                       {kMMax, m_mMax}});
            return hr;
        });
}

HRESULT SpatialReferenceObject::Deserialize(IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return com::RunAtBoundary(
        [&]
        {
            std::int32_t index = -1;
            // The text is the one required element; the five settings may each be missing.
            if (data->Find(kWkt, &index) != S_OK)
                return E_FAIL;
            BstrOwner wkt;
            HRESULT hr = data->GetString(index, wkt.Put());
            if (FAILED(hr))
                return hr;
            // A reference read without its settings gets the defaults of its system.
            ComPtr<ISpatialReference> made;
            hr = CreateSpatialReferenceFromText(crt::Utf16ToUtf8(wkt.View()), made.Put());
            if (FAILED(hr))
                return hr;
            const SpatialReferenceObject* defaults = AsSpatialReferenceObject(made.Get());
            // FindDouble leaves absent entries alone, so stored and default values can mix. With
            // only XYResolution present, the other four keep their defaults.
            double settings[5] = {defaults->m_xyResolution, defaults->m_zResolution,
                                  defaults->m_mResolution, defaults->m_mMin, defaults->m_mMax};
            const BSTR names[5] = {kXYResolution, kZResolution, kMResolution, kMMin, kMMax};
            for (int i = 0; i < 5; ++i)
            {
                hr = FindDouble(data, names[i], settings[i]);
                if (FAILED(hr))
                    return hr;
            }
            // Checks the mixed result as a whole: a stored MMin that is not below the default MMax
            // is refused even though it was read without error.
            Restore(std::u16string(wkt.View()), settings);
            return S_OK;
        });
}
} // namespace detail
} // namespace rovadel::host
