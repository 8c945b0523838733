// The JSON converter (spatial references and geometries as members) and the registration of the
// JSON classes.

#include "AutomationOwners.h"
#include "CreatableClasses.h"
#include "geometry/ShapeObject.h"
#include "host/ComObject.h"
#include "host/Json.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/PointCollection.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/solver/TraversalResult.h"
#include "platform/com/Boundary.h"
#include "platform/win/Crt.h"
#include "serialization/JsonNumberArrays.h"

#include <cmath>
#include <vector>

namespace rovadel::host
{
// Translates spatial references and geometries to and from JSON members, and registers the writer,
// reader and converter classes. On writing, WriteGeometry opens an object, WriteBody lays out its
// members by geometry type, and the spatial reference follows before the object is closed. On
// reading, ReadShape tells the kind of geometry from which members are present, gathers vertices
// part by part and builds the result. The two options held by the converter affect writing alone,
// so SetOptions has to come before the WriteGeometry calls it should govern. The COM methods do
// their work inside com::RunAtBoundary, because some helpers throw HRESULTs instead of returning
// them.
HRESULT CreateJsonWriter(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateJsonReader(IUnknown* outer, REFIID riid, void** ppv);

namespace
{
using detail::BstrOwner;

// Stops at the first failure.
class Calls
{
  public:
    // Runs call only while the steps before it have succeeded, so a later lambda may rely on what
    // an earlier one filled in. If StartObject fails, for example, the writes and the EndObject
    // after it are never made, and Result gives StartObject's code.
    template <class F> Calls& operator()(F&& call)
    {
        if (SUCCEEDED(m_hr))
            m_hr = call();
        return *this;
    }
    HRESULT Result() const { return m_hr; }

  private:
    HRESULT m_hr = S_OK;
};

// Whether the geometry says it carries z (or m, when z is false). A geometry without the matching
// interface counts as not aware, and so does one whose getter leaves the flag untouched, since the
// flag starts false.
bool Aware(IGeometry* geometry, bool z)
{
    VARIANT_BOOL aware = VARIANT_FALSE;
    if (z)
    {
        if (ComPtr<IZAware> face = ComPtr<IGeometry>(geometry).As<IZAware>())
            face->get_ZAware(&aware);
    }
    else if (ComPtr<IMAware> face = ComPtr<IGeometry>(geometry).As<IMAware>())
        face->get_MAware(&aware);
    return aware != VARIANT_FALSE;
}

// The member names the converter writes for every geometry, as BSTRs made once and kept (the
// writers only read them).
struct MemberNames
{
    BstrOwner x{u"x"};
    BstrOwner y{u"y"};
    BstrOwner z{u"z"};
    BstrOwner m{u"m"};
    BstrOwner hasZ{u"hasZ"};
    BstrOwner hasM{u"hasM"};
    BstrOwner paths{u"paths"};
    BstrOwner rings{u"rings"};
    BstrOwner points{u"points"};
    BstrOwner spatialReference{u"spatialReference"};
};

const MemberNames& Names()
{
    // Built on the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static const MemberNames names;
    return names;
}

// Makes a BSTR for this one call; the temporary lives until WriteDouble has returned. The overload
// below takes a name already made, for members written again and again.
HRESULT WriteNumber(IJSONWriter2* writer, const char16_t* name, double value)
{
    return writer->WriteDouble(BstrOwner(name), value);
}

HRESULT WriteNumber(IJSONWriter2* writer, const BstrOwner& name, double value)
{
    return writer->WriteDouble(name, value);
}

// Reads the vertices of a point collection from index `from`, `count` of them.
HRESULT ReadVertices(IPointCollection* points,
                     std::int32_t from,
                     std::int32_t count,
                     std::vector<Vertex>& out)
{
    if (detail::ShapeHolder* holder = detail::AsShapeHolder(points))
    {
        // One of our geometries: its vertices as it holds them.
        const std::vector<Vertex>& vertices = holder->HeldShape().vertices;
        // The signs are tested first because a negative value would turn huge once converted to
        // size_t. The sum is then taken in size_t, where two non-negative 32-bit values cannot
        // overflow. From 2 with a count of 3 on 4 vertices gives 5 > 4 and is refused before an
        // iterator passes the end.
        if (from < 0 || count < 0 || static_cast<std::size_t>(from) + count > vertices.size())
            return E_INVALIDARG;
        // Appends, leaving what out already holds, so callers pass a fresh vector for each part.
        out.insert(out.end(), vertices.begin() + from, vertices.begin() + from + count);
        return S_OK;
    }
    // One point serves the whole loop: QueryPoint fills an existing point, which saves making an
    // object for each vertex.
    ComPtr<IPoint> scratch = NewPoint();
    for (std::int32_t i = from; i < from + count; ++i)
    {
        HRESULT hr = points->QueryPoint(i, scratch.Get());
        if (FAILED(hr))
            return hr;
        // Zeroed for each vertex, so a value the point does not supply stays 0 and is not carried
        // over from the vertex before.
        Vertex v{};
        scratch->QueryCoords(&v.x, &v.y);
        scratch->get_Z(&v.z);
        scratch->get_M(&v.m);
        out.push_back(v);
    }
    return S_OK;
}

// Keeps nothing between calls but the two output flags; the reading and writing helpers are static
// and get all they need as arguments.
class JsonConverter final : public ComObject<IJSONConverterGeometry, IJSONConverterOptions>
{
  public:
    HRESULT SetOptions(IJSONWriter*, IPropertySet* options) override
    {
        return com::RunAtBoundary(
            [&]
            {
                // Back to the defaults before reading, so an option left out of this set does not
                // keep its value from an earlier call. A null set therefore restores the defaults.
                m_returnZ = false;
                m_returnM = true;
                if (options == nullptr)
                    return S_OK;
                HRESULT hr = ReadOption(options, u"returnZ", m_returnZ);
                if (SUCCEEDED(hr))
                    hr = ReadOption(options, u"returnM", m_returnM);
                return hr;
            });
    }

    // Writes a null reference as a JSON null. A nonzero factory code gives {"wkid": code}; a code
    // of 0 means there is none to write, so the full text goes out as {"wkt": "..."}.
    HRESULT
    WriteSpatialReference(IJSONWriter* writer, BSTR name, ISpatialReference* reference) override
    {
        return com::RunAtBoundary(
            [&]
            {
                ComPtr<IJSONWriter2> out = Extended(writer);
                if (reference == nullptr)
                    return out->WriteNull(name);
                std::int32_t code = 0;
                HRESULT hr = reference->get_FactoryCode(&code);
                if (FAILED(hr))
                    return hr;
                Calls calls;
                calls([&] { return out->StartObject(name); });
                if (code != 0)
                    calls([&] { return out->WriteInteger(BstrOwner(u"wkid"), code); });
                else
                {
                    // Declared outside the lambdas because one step fills it and the next writes
                    // it. If the export fails, the write is skipped.
                    BstrOwner wkt;
                    calls([&] { return reference->ExportToWkt(wkt.Put()); });
                    calls([&] { return out->WriteString(BstrOwner(u"wkt"), wkt); });
                }
                calls([&] { return out->EndObject(); });
                return calls.Result();
            });
    }

    HRESULT WriteGeometry(IJSONWriter* writer,
                          BSTR name,
                          IGeometry* geometry,
                          VARIANT_BOOL skipSpatialReference) override
    {
        return com::RunAtBoundary(
            [&]
            {
                ComPtr<IJSONWriter2> out = Extended(writer);
                if (geometry == nullptr)
                    return out->WriteNull(name);
                std::int32_t type = kGeometryNull;
                HRESULT hr = geometry->get_GeometryType(&type);
                if (FAILED(hr))
                    return hr;
                // A coordinate goes out when the option asks for it and the geometry carries it.
                // With the default options a z-aware geometry is written without its z, and an
                // m-aware one with its m.
                const bool z = m_returnZ && Aware(geometry, true);
                const bool m = m_returnM && Aware(geometry, false);
                hr = out->StartObject(name);
                if (SUCCEEDED(hr))
                    hr = WriteBody(out.Get(), geometry, type, z, m);
                if (SUCCEEDED(hr) && skipSpatialReference == VARIANT_FALSE)
                {
                    // A geometry without a reference gets no spatialReference member at all;
                    // calling WriteSpatialReference with null would write an explicit null
                    // instead.
                    ComPtr<ISpatialReference> reference;
                    hr = geometry->get_SpatialReference(reference.Put());
                    if (SUCCEEDED(hr) && reference)
                        hr = WriteSpatialReference(out.Get(), Names().spatialReference,
                                                   reference.Get());
                }
                // Skipped after a failure, which leaves the object open in the writer. The caller
                // has to go by the HRESULT before using the output.
                if (SUCCEEDED(hr))
                    hr = out->EndObject();
                return hr;
            });
    }

    HRESULT ReadSpatialReference(IJSONReader* reader, ISpatialReference** reference) override
    {
        // The out pointer is checked and cleared before the reader is looked at, so the caller
        // finds null there if a later check fails.
        if (reference == nullptr)
            return E_POINTER;
        *reference = nullptr;
        if (reader == nullptr)
            return E_POINTER;
        return com::RunAtBoundary([&] { return ReadReference(reader, reference); });
    }

    HRESULT
    ReadGeometry(IJSONReader* reader, ISpatialReference* reference, IGeometry** geometry) override
    {
        if (geometry == nullptr)
            return E_POINTER;
        *geometry = nullptr;
        if (reader == nullptr)
            return E_POINTER;
        return com::RunAtBoundary([&] { return ReadShape(reader, reference, geometry); });
    }

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_JsonConverter; }

  private:
    // Gets the extended writer interface or throws the HRESULT. Call it only inside
    // com::RunAtBoundary, as the methods above do, because an exception must not leave a COM
    // method.
    static ComPtr<IJSONWriter2> Extended(IJSONWriter* writer)
    {
        if (writer == nullptr)
            throw E_POINTER;
        ComPtr<IJSONWriter2> out;
        if (FAILED(writer->QueryInterface(IidOf<IJSONWriter2>(), out.PutVoid())) || !out)
            throw E_NOINTERFACE;
        return out;
    }

    // Reads one boolean option, leaving value as it was when the option is absent, empty or null,
    // so the caller's default stands.
    static HRESULT ReadOption(IPropertySet* options, const char16_t* name, bool& value)
    {
        detail::VariantOwner read;
        HRESULT hr = options->GetProperty(BstrOwner(name), read.Put());
        // S_FALSE is a success code, so it is tested by itself; like the empty values, it ends
        // here as S_OK.
        if (FAILED(hr) || hr == S_FALSE || read->vt == VT_EMPTY || read->vt == VT_NULL)
            return SUCCEEDED(hr) ? S_OK : hr;
        detail::VariantOwner flag;
        // Accepts other types that convert to a boolean: a VT_I4 of 1 becomes VARIANT_TRUE.
        hr = VariantChangeType(flag.Get(), read.Get(), 0, VT_BOOL);
        if (FAILED(hr))
            return hr;
        value = flag->boolVal != VARIANT_FALSE;
        return S_OK;
    }

    // A vertex as an array of its coordinates; in one call when arrays (the writer's own number
    // arrays) is not null.
    static HRESULT WriteVertex(
        IJSONWriter2* out, detail::JsonNumberArrays* arrays, const Vertex& v, bool z, bool m)
    {
        if (arrays != nullptr)
        {
            // The values are packed without gaps, so m takes z's place when there is no z. For x
            // 1, y 2, z 3, m 4 with z off and m on, n ends at 3 and the array is [1, 2, 4]. A
            // reader needs hasZ and hasM to tell the third number's meaning.
            double values[4] = {v.x, v.y};
            std::size_t n = 2;
            if (z)
                values[n++] = v.z;
            if (m)
                values[n++] = v.m;
            return arrays->WriteNumberArray(std::span<const double>(values, n));
        }
        // The same array value by value, for a writer without number arrays. The order must match
        // the packed one above.
        Calls calls;
        calls([&] { return out->StartArray(nullptr); });
        calls([&] { return out->WriteDouble(nullptr, v.x); });
        calls([&] { return out->WriteDouble(nullptr, v.y); });
        if (z)
            calls([&] { return out->WriteDouble(nullptr, v.z); });
        if (m)
            calls([&] { return out->WriteDouble(nullptr, v.m); });
        calls([&] { return out->EndArray(); });
        return calls.Result();
    }

    // Writes the geometry's members into the object the caller has opened, and leaves closing it
    // to the caller. Points and envelopes return early with named numbers; the other types write
    // hasZ and hasM and then nested arrays. A type that is none of the five handled here gives
    // E_INVALIDARG.
    static HRESULT
    WriteBody(IJSONWriter2* out, IGeometry* geometry, std::int32_t type, bool z, bool m)
    {
        if (type == kGeometryPoint)
        {
            ComPtr<IPoint> point = ComPtr<IGeometry>(geometry).As<IPoint>();
            if (!point)
                return E_NOINTERFACE;
            Vertex v{};
            point->QueryCoords(&v.x, &v.y);
            point->get_Z(&v.z);
            point->get_M(&v.m);
            Calls calls;
            const MemberNames& names = Names();
            calls([&] { return WriteNumber(out, names.x, v.x); });
            calls([&] { return WriteNumber(out, names.y, v.y); });
            if (z)
                calls([&] { return WriteNumber(out, names.z, v.z); });
            if (m)
                calls([&] { return WriteNumber(out, names.m, v.m); });
            return calls.Result();
        }
        if (type == kGeometryEnvelope)
        {
            ComPtr<IEnvelopeZM> envelope = ComPtr<IGeometry>(geometry).As<IEnvelopeZM>();
            if (!envelope)
                return E_NOINTERFACE;
            // The slots run parallel to names below: 0 to 3 the extent, 4 and 5 the z range, 6 and
            // 7 the m range.
            double b[8] = {};
            envelope->QueryCoords(&b[0], &b[1], &b[2], &b[3]);
            envelope->QueryZRange(&b[4], &b[5]);
            envelope->QueryMRange(&b[6], &b[7]);
            const char16_t* names[8] = {u"xmin", u"ymin", u"xmax", u"ymax",
                                        u"zmin", u"zmax", u"mmin", u"mmax"};
            Calls calls;
            // The extent is written whatever the flags are. With z off and m on, indexes 0 to 3, 6
            // and 7 pass, giving xmin, ymin, xmax, ymax, mmin, mmax.
            for (int i = 0; i < 8; ++i)
                if (i < 4 || (i < 6 && z) || (i >= 6 && m))
                    calls([&] { return WriteNumber(out, names[i], b[i]); });
            return calls.Result();
        }
        const MemberNames& names = Names();
        // Looked up once for the geometry and handed to each WriteVertex; null selects the value
        // by value path there.
        detail::JsonNumberArrays* arrays = detail::NumberArraysOf(out);
        Calls calls;
        // Written only when true, which loses nothing on reading, since Flag takes an absent
        // member as false. Points and envelopes need no such flag, because their z and m members
        // have names of their own.
        if (z)
            calls([&] { return out->WriteBoolean(names.hasZ, VARIANT_TRUE); });
        if (m)
            calls([&] { return out->WriteBoolean(names.hasM, VARIANT_TRUE); });
        if (FAILED(calls.Result()))
            return calls.Result();
        if (type == kGeometryMultipoint)
        {
            ComPtr<IPointCollection> points = ComPtr<IGeometry>(geometry).As<IPointCollection>();
            std::int32_t count = 0;
            if (!points || FAILED(points->get_PointCount(&count)))
                return E_NOINTERFACE;
            std::vector<Vertex> vertices;
            HRESULT hr = ReadVertices(points.Get(), 0, count, vertices);
            // Feeds the read's result into the chain, so a failed read keeps the points array from
            // being started.
            calls([&] { return hr; });
            calls([&] { return out->StartArray(names.points); });
            for (const Vertex& v : vertices)
                calls([&] { return WriteVertex(out, arrays, v, z, m); });
            calls([&] { return out->EndArray(); });
            return calls.Result();
        }
        if (type != kGeometryPolyline && type != kGeometryPolygon)
            return E_INVALIDARG;
        if (detail::ShapeHolder* holder = detail::AsShapeHolder(geometry))
        {
            // One of our geometries: each part's vertices as it holds them, no part made.
            const detail::Shape& shape = holder->HeldShape();
            calls([&]
                  { return out->StartArray(type == kGeometryPolyline ? names.paths : names.rings); });
            // The loop condition stops at the first failure; without it the remaining parts would
            // still be walked, though Calls would write nothing for them.
            for (std::size_t k = 0; k < shape.PartCount() && SUCCEEDED(calls.Result()); ++k)
            {
                calls([&] { return out->StartArray(nullptr); });
                for (std::size_t i = shape.PartBegin(k); i < shape.PartEnd(k); ++i)
                    calls([&] { return WriteVertex(out, arrays, shape.vertices[i], z, m); });
                calls([&] { return out->EndArray(); });
            }
            calls([&] { return out->EndArray(); });
            return calls.Result();
        }
        // Other implementations are read through the COM interfaces, one part object at a time.
        // The JSON has the same shape as on the path above.
        ComPtr<IPartCollection> parts = ComPtr<IGeometry>(geometry).As<IPartCollection>();
        std::int32_t partCount = 0;
        if (!parts || FAILED(parts->get_PartCount(&partCount)))
            return E_NOINTERFACE;
        calls([&]
              { return out->StartArray(type == kGeometryPolyline ? names.paths : names.rings); });
        for (std::int32_t k = 0; k < partCount && SUCCEEDED(calls.Result()); ++k)
        {
            ComPtr<IGeometry> part;
            calls([&] { return parts->get_Part(k, part.Put()); });
            ComPtr<IPointCollection> points = part.As<IPointCollection>();
            std::int32_t count = 0;
            // Tested only if get_Part succeeded. Otherwise its own error stays in calls, ends the
            // loop and is returned, instead of being replaced by E_NOINTERFACE.
            if (SUCCEEDED(calls.Result()) && (!points || FAILED(points->get_PointCount(&count))))
                return E_NOINTERFACE;
            std::vector<Vertex> vertices;
            calls([&] { return ReadVertices(points.Get(), 0, count, vertices); });
            calls([&] { return out->StartArray(nullptr); });
            for (const Vertex& v : vertices)
                calls([&] { return WriteVertex(out, arrays, v, z, m); });
            calls([&] { return out->EndArray(); });
        }
        calls([&] { return out->EndArray(); });
        return calls.Result();
    }

    // Makes a reference from wkid or, failing that, wkt; when both are present wkid wins. A wkid
    // that is present but cannot be read as an integer is an error and does not fall back to wkt.
    // An object with neither member gives E_INVALIDARG.
    static HRESULT ReadReference(IJSONReader* reader, ISpatialReference** reference)
    {
        std::int32_t index = -1;
        // Compared with S_OK and not tested with SUCCEEDED, so another success code such as
        // S_FALSE counts as not found.
        if (reader->FindMember(BstrOwner(u"wkid"), &index) == S_OK)
        {
            std::int32_t code = 0;
            const HRESULT hr = reader->GetInteger(index, &code);
            return FAILED(hr) ? hr : CreateSpatialReferenceFromEpsg(code, reference);
        }
        if (reader->FindMember(BstrOwner(u"wkt"), &index) == S_OK)
        {
            BstrOwner wkt;
            const HRESULT hr = reader->GetString(index, wkt.Put());
            return FAILED(hr)
                       ? hr
                       : CreateSpatialReferenceFromText(crt::Utf16ToUtf8(wkt.View()), reference);
        }
        return E_INVALIDARG;
    }

    // The double of member name; NaN when absent or null.
    static HRESULT Member(IJSONReader* reader, const char16_t* name, double& value, bool& found)
    {
        std::int32_t index = -1;
        // Set before the lookup, so an absent member gives NaN with S_OK. Callers tell absent from
        // null by found, which is true for a member that is there but null.
        value = std::nan("");
        found = reader->FindMember(BstrOwner(name), &index) == S_OK;
        return found ? reader->GetDouble(index, &value) : S_OK;
    }

    // An absent flag is false and no error; a member that is there but cannot be read as a boolean
    // returns the reader's failure.
    static HRESULT Flag(IJSONReader* reader, const char16_t* name, bool& value)
    {
        std::int32_t index = -1;
        value = false;
        if (reader->FindMember(BstrOwner(name), &index) != S_OK)
            return S_OK;
        VARIANT_BOOL flag = VARIANT_FALSE;
        const HRESULT hr = reader->GetBoolean(index, &flag);
        value = flag != VARIANT_FALSE;
        return hr;
    }

    // Reads [[x, y(, z)(, m)], ...] from the array the reader is on.
    static HRESULT ReadPart(IJSONReader* part, bool z, bool m, std::vector<Vertex>& vertices)
    {
        std::int32_t count = 0;
        part->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            ComPtr<IJSONReader> vertex;
            HRESULT hr = part->GetReader(i, vertex.Put());
            std::int32_t n = 0;
            if (SUCCEEDED(hr))
                hr = vertex->get_Count(&n);
            if (FAILED(hr))
                return hr;
            // The flags decide how many numbers a vertex must have: [1, 2, 3] is refused when both
            // hasZ and hasM are set, since 3 < 4. Numbers beyond those needed are ignored, so
            // without flags the same array gives x 1 and y 2.
            if (n < 2 + (z ? 1 : 0) + (m ? 1 : 0))
                return E_INVALIDARG;
            Vertex v{};
            Calls calls;
            calls([&] { return vertex->GetDouble(0, &v.x); });
            calls([&] { return vertex->GetDouble(1, &v.y); });
            if (z)
                calls([&] { return vertex->GetDouble(2, &v.z); });
            // m sits right after z, or in z's place when there is none: with hasM alone, [1, 2, 7]
            // gives m = 7. This mirrors the order WriteVertex packs.
            if (m)
                calls([&] { return vertex->GetDouble(z ? 3 : 2, &v.m); });
            if (FAILED(calls.Result()))
                return calls.Result();
            vertices.push_back(v);
        }
        return S_OK;
    }

    // Tries the kinds in a fixed order and takes the first that matches: x makes a point, xmin an
    // envelope, then points, paths and rings. An object with both x and rings is thus read as a
    // point. With none of these members the result is E_INVALIDARG and no geometry is set.
    static HRESULT ReadShape(IJSONReader* reader, ISpatialReference* given, IGeometry** geometry)
    {
        // The caller's reference is the fallback; a spatialReference member in the JSON replaces
        // it, and one that cannot be read fails the whole geometry.
        ComPtr<ISpatialReference> reference(given);
        std::int32_t index = -1;
        if (reader->FindMember(BstrOwner(u"spatialReference"), &index) == S_OK)
        {
            ComPtr<IJSONReader> sr;
            HRESULT hr = reader->GetReader(index, sr.Put());
            if (SUCCEEDED(hr))
                hr = ReadReference(sr.Get(), reference.Put());
            if (FAILED(hr))
                return hr;
        }
        bool found = false;
        double x = 0;
        HRESULT hr = Member(reader, u"x", x, found);
        if (FAILED(hr))
            return hr;
        if (found)
        {
            Vertex v{};
            bool hasZ = false, hasM = false;
            double y = 0;
            Calls calls;
            // Reuses found without looking at it afterwards: a missing y leaves NaN, which the
            // coordinate test below treats just like a null y.
            calls([&] { return Member(reader, u"y", y, found); });
            calls([&] { return Member(reader, u"z", v.z, hasZ); });
            calls([&] { return Member(reader, u"m", v.m, hasM); });
            if (FAILED(calls.Result()))
                return calls.Result();
            // An absent z becomes 0, while an absent m keeps the NaN that Member gave it.
            if (!hasZ)
                v.z = 0;
            ComPtr<IPoint> point = NewPoint();
            // With x or y null the coordinates are not set, and the point stays as NewPoint made
            // it. So {"x": null} still gives a point, not an error.
            if (!std::isnan(x) && !std::isnan(y))
                point->PutCoords(x, y);
            point->put_Z(v.z);
            point->put_M(v.m);
            // Awareness comes from the members' presence, not from hasZ or hasM: {"x": 1, "y": 2,
            // "z": 5} gives a z-aware point that is not m-aware.
            point.As<IZAware>()->put_ZAware(hasZ ? VARIANT_TRUE : VARIANT_FALSE);
            point.As<IMAware>()->put_MAware(hasM ? VARIANT_TRUE : VARIANT_FALSE);
            point->putref_SpatialReference(reference.Get());
            *geometry = point.Detach();
            return S_OK;
        }
        double b[8] = {};
        bool has[8] = {};
        const char16_t* names[8] = {u"xmin", u"ymin", u"xmax", u"ymax",
                                    u"zmin", u"zmax", u"mmin", u"mmax"};
        // Reads all eight before deciding, so a member here that is present but not readable as a
        // number fails the call even when xmin is absent.
        for (int i = 0; i < 8; ++i)
        {
            hr = Member(reader, names[i], b[i], has[i]);
            if (FAILED(hr))
                return hr;
        }
        if (has[0])
        {
            ComPtr<IEnvelope> envelope = NewEnvelope();
            envelope->PutCoords(b[0], b[1], b[2], b[3]);
            ComPtr<IEnvelopeZM> zm = envelope.As<IEnvelopeZM>();
            // zmin alone decides whether the z range is set and the envelope is z-aware; mmin does
            // the same for m.
            if (has[4])
                zm->PutZRange(b[4], b[5]);
            if (has[6])
                zm->PutMRange(b[6], b[7]);
            envelope.As<IZAware>()->put_ZAware(has[4] ? VARIANT_TRUE : VARIANT_FALSE);
            envelope.As<IMAware>()->put_MAware(has[6] ? VARIANT_TRUE : VARIANT_FALSE);
            envelope->putref_SpatialReference(reference.Get());
            *geometry = envelope.Detach();
            return S_OK;
        }
        bool z = false, m = false;
        // The flags are read just for the vertex arrays below, whose numbers have no names to tell
        // z from m.
        hr = Flag(reader, u"hasZ", z);
        if (SUCCEEDED(hr))
            hr = Flag(reader, u"hasM", m);
        if (FAILED(hr))
            return hr;
        // The order of the rows is the order of precedence. nested tells a list of parts, each a
        // list of vertices, from a plain list of vertices.
        const struct
        {
            const char16_t* member;
            std::int32_t type;
            bool nested;
        } kinds[] = {{u"points", kGeometryMultipoint, false},
                     {u"paths", kGeometryPolyline, true},
                     {u"rings", kGeometryPolygon, true}};
        for (const auto& kind : kinds)
        {
            if (reader->FindMember(BstrOwner(kind.member), &index) != S_OK)
                continue;
            ComPtr<IJSONReader> list;
            hr = reader->GetReader(index, list.Put());
            if (FAILED(hr))
                return hr;
            std::vector<std::vector<Vertex>> parts;
            if (!kind.nested)
            {
                // A multipoint is handed on as a single part, so an empty points array gives one
                // part without vertices, whereas an empty paths or rings array gives no parts.
                parts.emplace_back();
                hr = ReadPart(list.Get(), z, m, parts.back());
            }
            else
            {
                std::int32_t count = 0;
                list->get_Count(&count);
                for (std::int32_t k = 0; k < count && SUCCEEDED(hr); ++k)
                {
                    ComPtr<IJSONReader> part;
                    hr = list->GetReader(k, part.Put());
                    // Added before the read so that ReadPart can append straight into it. After a
                    // failure the loop ends and the parts are dropped, so no partly read geometry
                    // is built.
                    parts.emplace_back();
                    if (SUCCEEDED(hr))
                        hr = ReadPart(part.Get(), z, m, parts.back());
                }
            }
            if (FAILED(hr))
                return hr;
            return BuildGeometry(kind.type, parts, z, m, reference.Get(), geometry);
        }
        return E_INVALIDARG;
    }

    // The same defaults SetOptions restores; change both together, or a converter whose options
    // were never set will write differently from one given null options.
    bool m_returnZ = false;
    bool m_returnM = true;
};

// Each row ties a class id and a program id to the function that makes the object. Registering and
// unregistering both take this table, so a class added here is covered by both.
constexpr detail::CreatableClass kClasses[] = {
    {&ids::CLSID_JsonWriter, u"Host.JSONWriter", CreateJsonWriter},
    {&ids::CLSID_JsonReader, u"Host.JSONReader", CreateJsonReader},
    {&ids::CLSID_JsonConverter, u"Host.JSONConverter", detail::CreateNew<JsonConverter>},
};
} // namespace

HRESULT RegisterJsonClasses() { return detail::RegisterMissingClasses(kClasses); }
void UnregisterJsonClasses() { detail::UnregisterClasses(kClasses); }
} // namespace rovadel::host
