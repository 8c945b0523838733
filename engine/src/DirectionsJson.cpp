/*
 * Writes the directions of a route as two JSON feature sets, points through one writer and lines
 * through another. Each set opens with a header, then walks the route's paths and the items of
 * each path, closing one feature before the next begins. The two walks share no counter: a line
 * finds its point because the line walk counts items and events the way the point walk numbers
 * them, so a change to what one skips must be made in the other. Geometries are taken from the run
 * or built in the route's spatial reference, then projected just before they are written.
 */
#include "engine/DirectionsJson.h"

#include "agents/RowValues.h"
#include "engine/DirectionFeatures.h"
#include "engine/RVDirectionLinesClass.h"
#include "engine/RVDirectionPointsClass.h"
#include "generator/CDirStopI.h"
#include "generator/CDirectionsI.h"
#include "generator/CRouteItemI.h"
#include "host/SerializationIds.h"
#include "host/geometry/Point.h"
#include "language/CLngStringI.h"
#include "language/CLngTextI.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "route/CPathI.h"
#include "route/CRouteI.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

using rovadel::com::BstrOwner;
using rovadel::com::VariantOwner;
using rovadel::host::IClone;
using rovadel::host::IGeometry;
using rovadel::host::IJSONConverterGeometry;
using rovadel::host::IJSONConverterOptions;
using rovadel::host::IJSONWriter;
using rovadel::host::IJSONWriter2;
using rovadel::host::IPoint;
using rovadel::host::IPropertySet;
using rovadel::host::ISpatialReference;

namespace
{
// Member names and texts as the writer takes them: BSTRs (null for none).
BSTR Name(const char16_t* name, BstrOwner& holder)
{
    // A null name gives a null BSTR and leaves holder untouched.
    if (name == nullptr)
        return nullptr;
    *holder.Put() = rovadel::com::NewBstr(name);
    // The BSTR still belongs to holder, so holder has to outlive the call that is given the
    // result.
    return holder.Get();
}

// A member name as a BSTR made once per thread and kept. The names are this file's fixed texts
// (literals and the static tables), given again for every feature, so their address stands for
// their text. The names last asked for are found by address in a small table first.
BSTR MemberName(const char16_t* name)
{
    // Objects inside an array and the root of a set have no name; they pass null on to the writer.
    // Returning here also keeps null out of the lookup below, where it would match a slot not yet
    // filled.
    if (name == nullptr)
        return nullptr;
    // One slot of the small table: the address last asked for and its BSTR, borrowed from the map
    // that owns it.
    struct Recent
    {
        const char16_t* name = nullptr;
        BSTR made = nullptr;
    };
    // 7 bits give 128 slots.
    constexpr int kRecentBits = 7;
    thread_local std::array<Recent, std::size_t{1} << kRecentBits> recent;
    // The multiplication spreads the address over 64 bits and the shift by 64 - 7 = 57 keeps the
    // top 7, so the index runs from 0 to 127 and needs no bounds check.
    Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >>
                          (64 - kRecentBits)];
    // The whole address is compared, not just the slot, so two names that hash to the same slot
    // can't be taken for each other; the second goes on to the map.
    if (slot.name == name)
        return slot.made;
    // Owns the BSTRs until the thread ends. Entries are only added, which is what lets the slots
    // and the callers hold plain BSTRs without freeing them.
    thread_local std::unordered_map<const char16_t*, BstrOwner> made;
    auto found = made.find(name);
    if (found == made.end())
        found = made.try_emplace(name, std::u16string_view(name)).first;
    // Replaces whatever name held the slot. The one pushed out is still in the map, so losing the
    // slot costs a map lookup and no new BSTR.
    slot = Recent{name, found->second.Get()};
    return slot.made;
}

// Calls on a writer that stop at the first failure, which Result answers. Integer, double and
// date members need the extended writer.
class Members
{
  public:
    // With this constructor m_extended stays null, so only objects, arrays, strings, booleans and
    // Then may be used; Integer, Double, Date and Rounded would call through a null pointer.
    explicit Members(IJSONWriter* writer) noexcept : m_writer(writer) {}
    // An IJSONWriter2 pointer matches this overload exactly, so code that holds the extended face
    // gets the numeric members without asking for them.
    explicit Members(IJSONWriter2* writer) noexcept : m_writer(writer), m_extended(writer) {}

    // The default null name serves the root object and each feature, which stand without a member
    // name.
    Members& Object(const char16_t* name = nullptr)
    {
        return Call([&](BSTR n) { return m_writer->StartObject(n); }, name);
    }
    Members& EndObject()
    {
        return Then([&] { return m_writer->EndObject(); });
    }
    Members& Array(const char16_t* name)
    {
        return Call([&](BSTR n) { return m_writer->StartArray(n); }, name);
    }
    Members& EndArray()
    {
        return Then([&] { return m_writer->EndArray(); });
    }
    // The name is kept per thread through MemberName, but the text is made anew for each call and
    // freed on return, since it may be a stop's name or an instruction whose address says nothing
    // about its content.
    Members& String(const char16_t* name, const char16_t* text)
    {
        BstrOwner value;
        return Call([&](BSTR n) { return m_writer->WriteString(n, Name(text, value)); }, name);
    }
    Members& Boolean(const char16_t* name, bool value)
    {
        return Call([&](BSTR n)
                    { return m_writer->WriteBoolean(n, value ? VARIANT_TRUE : VARIANT_FALSE); },
                    name);
    }
    Members& Integer(const char16_t* name, std::int32_t value)
    {
        return Call([&](BSTR n) { return m_extended->WriteInteger(n, value); }, name);
    }
    // Converts the unsigned ids to the signed type the writer takes; values up to 2147483647 keep
    // their value.
    Members& Integer(const char16_t* name, std::uint32_t value)
    {
        return Integer(name, static_cast<std::int32_t>(value));
    }
    Members& Double(const char16_t* name, double value)
    {
        return Call([&](BSTR n) { return m_extended->WriteDouble(n, value); }, name);
    }
    Members& Date(const char16_t* name, DATE value)
    {
        return Call([&](BSTR n) { return m_extended->WriteDate(n, value, 0); }, name);
    }
    Members& Rounded(const char16_t* name, double value, std::int32_t decimals)
    {
        return Call([&](BSTR n) { return m_extended->WriteDoubleEx(n, value, decimals); }, name);
    }
    // Runs a step that returns an HRESULT as part of the chain. Functions that write members of
    // their own go through here, so their failure stops the outer chain too, and they don't run at
    // all once it has failed.
    template <class F> Members& Then(F&& call)
    {
        if (SUCCEEDED(m_hr))
            m_hr = call();
        return *this;
    }

    // A failure stays as first met, while a success code is replaced by the next call's. The
    // result can therefore be a success other than S_OK, which is why some callers return S_OK
    // themselves.
    HRESULT Result() const noexcept { return m_hr; }

  private:
    // Common path of the named members. The failure test comes before the name lookup, so a chain
    // that has failed makes no more BSTRs.
    template <class F> Members& Call(F&& call, const char16_t* name)
    {
        if (FAILED(m_hr))
            return *this;
        m_hr = call(MemberName(name));
        return *this;
    }

    // Both pointers are borrowed: no reference is added, so the writer has to outlive this object.
    IJSONWriter* m_writer;
    IJSONWriter2* m_extended = nullptr;
    HRESULT m_hr = S_OK;
};

// A field's name and the text shown for it. The name has to be a literal or another fixed text,
// because MemberName keys its BSTR by address.
struct Alias
{
    const char16_t* name;
    const char16_t* alias;
};

// The aliases as the sets have always carried them: they name "ShortVoiceInstruction", which no
// point carries, and not "IntersectingName"; the lines' name "Shape_Length" and not "Meters" or
// "Minutes". Clients may rely on the lists as they stand.
constexpr Alias kPointAliasesBeforeStop[] = {
    {u"ObjectID", u"ObjectID"},
    {u"RouteID", u"Route ID"},
    {u"Sequence", u"Sequence"},
};
// Written between the two common lists when the context is a closest facility one;
// kRouteStopAliases takes the same place otherwise.
constexpr Alias kClosestFacilityStopAliases[] = {
    {u"FacilityID", u"Facility ID"},
    {u"IncidentID", u"Incident ID"},
};
constexpr Alias kRouteStopAliases[] = {
    {u"StopID", u"Stop ID"},
};
constexpr Alias kPointAliasesAfterStop[] = {
    {u"DirectionPointType", u"Direction Point Type"},
    {u"DisplayText", u"Display Text"},
    {u"ShortVoiceInstruction", u"Short Voice Instruction"},
    {u"Azimuth", u"Azimuth"},
    {u"ArrivalTime", u"Arrival Time"},
    {u"ArrivalUTCOffset", u"Arrival Time: Offset from UTC in Minutes"},
    {u"Name", u"Name"},
    {u"ExitName", u"Highway Exit Name"},
    {u"AlternateName", u"Alternate Name"},
    {u"BranchName", u"Signpost Branch Name"},
    {u"TowardName", u"Signpost Toward Name"},
    {u"Level", u"Level"},
};
constexpr Alias kLineAliases[] = {
    {u"ObjectID", u"ObjectID"},
    {u"RouteID", u"Route ID"},
    {u"DirectionPointID", u"Direction Point ID"},
    {u"DirectionLineType", u"Direction Line Type"},
    {u"FromLevel", u"From Level"},
    {u"ToLevel", u"To Level"},
    {u"Shape_Length", u"Shape_Length"},
};

// A failure is not returned but stays in out, where the remaining aliases become no-ops and the
// caller's Result shows it.
template <std::size_t N> void WriteAliases(Members& out, const Alias (&aliases)[N])
{
    for (const Alias& a : aliases)
        out.String(a.name, a.alias);
}

// A JSON option through the variant's boolean conversion; absent, empty or null is false.
HRESULT ReadOption(IPropertySet* options, const char16_t* name, bool& value)
{
    // Set before any exit, so a missing option and a failed read both leave false.
    value = false;
    if (options == nullptr)
        return S_OK;
    VariantOwner read;
    BstrOwner holder;
    HRESULT hr = options->GetProperty(Name(name, holder), read.Put());
    // An option that is absent or null counts as success, and a success code other than S_OK is
    // turned into S_OK.
    if (FAILED(hr) || read->vt == VT_EMPTY || read->vt == VT_NULL)
        return SUCCEEDED(hr) ? S_OK : hr;
    VariantOwner flag;
    // Accepts other types than a boolean: an integer 1 becomes true and 0 false. A value that
    // can't be converted is an error, not false, and the caller then refuses the whole call.
    if (FAILED(hr = VariantChangeType(flag.Get(), read.Get(), 0, VT_BOOL)))
        return hr;
    value = flag->boolVal != VARIANT_FALSE;
    return S_OK;
}

// "ArrivalTime" (t - o, the UTC time) and "ArrivalUTCOffset" (o in whole minutes, truncated toward
// zero) of a time with its UTC offset; nothing without a time.
void WriteArrival(
    Members& out, bool timed, const CMyDateTime& time, bool hasOffset, const CMyDateTime& offset)
{
    // Without a usable time neither member is written, so an offset never appears alone.
    if (!timed || !time.IsValid())
        return;
    // With no valid offset the time is written as it stands and the offset member is still
    // written, as 0.
    const double o = hasOffset && offset.IsValid() ? offset.date : 0.0;
    // Dates count in days, and a day has 1440 minutes. A time of 45000.5 with an offset of -0.25
    // gives ArrivalTime 45000.75 and ArrivalUTCOffset -360; an offset worth -90.5 minutes is
    // written as -90.
    out.Date(u"ArrivalTime", time.date - o).Double(u"ArrivalUTCOffset", std::trunc(o * 1440.0));
}

// Whether reference is of the output's coordinate system, as the output's reference judges it
// (IClone::IsEqual, the host's own test before it projects); asked once for each reference the
// memo does not hold.
bool OfOutputSystem(const DirectionsJsonContext& context,
                    ISpatialReference* reference,
                    ISpatialReference* output)
{
    // The memo lives in the context, so the answer carries over from item to item and from the
    // points set to the lines set. It holds a single pair: another reference or output replaces
    // it.
    DirectionsJsonContext::OutputSystemMemo& memo = context.outputSystem;
    if (memo.reference.Get() == reference && memo.output.Get() == output)
        return memo.sameSystem;
    // A reference without IClone, or a comparison that fails, counts as a different system. The
    // geometry is then projected, which costs time but gives the right coordinates.
    VARIANT_BOOL equal = VARIANT_FALSE;
    ComPtr<IClone> clone;
    ComPtr<IClone> other;
    const bool same = SUCCEEDED(ComPtr<ISpatialReference>(output).As(clone)) && clone &&
                      SUCCEEDED(ComPtr<ISpatialReference>(reference).As(other)) && other &&
                      SUCCEEDED(clone->IsEqual(other.Get(), &equal)) && equal != VARIANT_FALSE;
    // The memo keeps owning pointers, not bare addresses, so neither object can be freed and its
    // address reused by another reference while the answer stands. Because the test is by address,
    // a reference changed in place would keep its old answer.
    memo.reference = ComPtr<ISpatialReference>(reference);
    memo.output = ComPtr<ISpatialReference>(output);
    memo.sameSystem = same;
    return same;
}

// Projects geometry to the output's spatial reference, if there is one. A geometry that holds that
// very reference, or another of the same coordinate system, is left alone: projecting it would
// move nothing and only give it the output's reference object, which nothing written reads.
HRESULT ProjectToOutput(const DirectionsJsonContext& context, IGeometry* geometry)
{
    // With no output reference the geometry stays in the route's, which is also the one
    // WriteFeatures then names in the header.
    ISpatialReference* output = context.outputSpatialReference.Get();
    if (output == nullptr)
        return S_OK;
    ComPtr<ISpatialReference> own;
    // The cheap address test comes first, the memo or IsEqual after it. A geometry whose reference
    // is missing or can't be read falls through to Project, whose result decides.
    if (SUCCEEDED(geometry->get_SpatialReference(own.Put())) && own &&
        (own.Get() == output || OfOutputSystem(context, own.Get(), output)))
        return S_OK;
    return geometry->Project(output);
}

// The geometry member of a feature: geometry, built in the route's spatial reference, projected
// to the output's.
HRESULT WriteGeometryMember(const DirectionsJsonContext& context,
                            IJSONConverterGeometry* converter,
                            IJSONWriter2* writer,
                            IGeometry* geometry)
{
    // Projects geometry in place, so after this call a reused working geometry is in the output's
    // reference and has to go through ResetGeometry before route coordinates are put in it again.
    const HRESULT hr = ProjectToOutput(context, geometry);
    if (FAILED(hr))
        return hr;
    return converter->WriteGeometry(writer, MemberName(u"geometry"), geometry, VARIANT_TRUE);
}

// A new empty geometry of the route's spatial reference.
HRESULT ResetGeometry(const DirectionsJsonContext& context, IGeometry* geometry)
{
    // Emptied before the reference is set, so no coordinates left from the previous item are taken
    // as being in the route's reference.
    HRESULT hr = geometry->SetEmpty();
    if (FAILED(hr))
        return hr;
    return geometry->putref_SpatialReference(context.routeSpatialReference.Get());
}

// Writes one line feature whole, from its opening to its closing brace. The polyline goes to the
// converter as it is, so the caller must already have projected it.
HRESULT WriteLine(IJSONWriter2* writer,
                  IJSONConverterGeometry* converter,
                  std::int32_t routeId,
                  std::uint32_t lineObjectId,
                  std::uint32_t directionPointId,
                  IGeometry* polyline,
                  const DirectionLineValues& values)
{
    if (writer == nullptr || converter == nullptr)
        return E_UNEXPECTED;
    Members out(writer);
    out.Object()
        .Object(u"attributes")
        .Integer(u"ObjectID", lineObjectId)
        .Integer(u"RouteID", routeId)
        .Integer(u"DirectionPointID", directionPointId)
        .Integer(u"DirectionLineType", static_cast<std::int32_t>(values.type))
        .Double(u"Meters", values.meters)
        .Double(u"Minutes", values.minutes);
    // Only a known level: a level the network leaves unset stays out, as it stays null in the
    // table.
    if (values.hasFromLevel)
        out.Integer(u"FromLevel", values.fromLevel);
    if (values.hasToLevel)
        out.Integer(u"ToLevel", values.toLevel);
    // The attributes object is closed first, since the geometry is its sibling in the feature and
    // not one of the attributes.
    out.EndObject().Then(
        [&]
        {
            return converter->WriteGeometry(writer, MemberName(u"geometry"), polyline,
                                            VARIANT_TRUE);
        });
    return out.EndObject().Result();
}

// The line values of an item, its levels only when the directions report levels.
DirectionLineValues
LineValuesOf(CDirNetworkInfoI& networkInfo, tovuDirectionLineType type, bool levels)
{
    // Only the flags are cleared; the level values stay in the struct, but WriteLine reads a level
    // only when its flag is set.
    DirectionLineValues values = DirectionLineValuesOf(networkInfo, type);
    values.hasFromLevel = values.hasFromLevel && levels;
    values.hasToLevel = values.hasToLevel && levels;
    return values;
}

// The item of path at index i with its maneuver and network information (either may be null).
struct ItemInfo
{
    CMyUnkPtr<CDirItemI> item;
    CMyUnkPtr<CDirManeuverInfoI> maneuver;
    CMyUnkPtr<CDirNetworkInfoI> network;
};

// Gathers what both walks need from an item, so that their tests on what to skip are made on the
// same three pointers.
ItemInfo ReadItem(CDirectionsI& directions, std::uint32_t i)
{
    ItemInfo info;
    directions.GetItem(static_cast<std::int32_t>(i), info.item);
    if (!info.item)
        return info;
    // A getter that answers false may not be relied on for its output, so the pointer is cleared
    // and callers need to test only the pointer.
    if (!info.item->GetManeuverInfo(info.maneuver))
        info.maneuver = nullptr;
    if (!info.item->GetNetworkInfo(info.network))
        info.network = nullptr;
    return info;
}

// The directions of path; null when it has none.
CDirectionsI* DirectionsOf(const CPathI& path)
{
    const CMyUnkPtr<CDirectionsI>* held = path.GetDirections();
    // The pointer returned is borrowed from the path and no reference is added, so it may be used
    // only while the path is held.
    return held != nullptr && *held ? held->Get() : nullptr;
}

// The end of a set's header ("spatialReference" and the opened "features"), each path of route
// written into the features with the writer's extended face, and the end of the set.
// E_INVALIDARG for a path that cannot be read.
template <class WritePath>
HRESULT WriteFeatures(Members& out,
                      const DirectionsJsonContext& context,
                      IJSONConverterGeometry* converter,
                      IJSONWriter* writer,
                      const CRouteI& route,
                      WritePath&& writePath)
{
    // The reference the geometries are in: the output's, or the route's when there is none.
    ISpatialReference* reference = context.outputSpatialReference
                                       ? context.outputSpatialReference.Get()
                                       : context.routeSpatialReference.Get();
    // The caller has already opened the set's root object and written its first members through
    // out; this goes on in the same object.
    out.Then(
           [&]
           {
               BstrOwner name(u"spatialReference");
               return converter->WriteSpatialReference(writer, name, reference);
           })
        .Array(u"features");
    if (FAILED(out.Result()))
        return out.Result();
    ComPtr<IJSONWriter2> extended;
    // The result is not tested here. Without the extended face the pointer stays null and the
    // first path is refused with E_UNEXPECTED by the path writer; a route with no paths needs only
    // the plain writer and completes.
    writer->QueryInterface(IidOf<IJSONWriter2>(), extended.PutVoid());
    const std::uint32_t count = route.GetPathCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CPathI> path;
        // Returning here, or on a path's failure below, leaves the array and the root object open,
        // so the text written so far is not complete JSON and the caller has to discard it.
        if (!route.GetPath(i, path) || !path)
            return E_INVALIDARG;
        const HRESULT hr = writePath(extended.Get(), *path);
        if (FAILED(hr))
            return hr;
    }
    // Closes "features" and then the root object that WritePointsSet or WriteLinesSet opened.
    return out.EndArray().EndObject().Result();
}

HRESULT WritePointsSet(const DirectionsJsonContext& context,
                       IJSONConverterGeometry* converter,
                       std::uint32_t facilitiesClassId,
                       std::uint32_t incidentsClassId,
                       bool skipFieldAliases,
                       IJSONWriter* writer,
                       const CRouteI& route)
{
    // Opens the root object that WriteFeatures closes; an EndObject added here would be one too
    // many.
    Members out(writer);
    out.Object().String(u"geometryType", u"tovuGeometryPoint");
    if (!skipFieldAliases)
        out.Then([&] { return WritePointFieldAliases(context, writer); });
    // Kept outside the path loop, so ObjectIDs run on from path to path and stay unique in the
    // set, while "Sequence" starts again for each path.
    std::uint32_t pointObjectId = 0;
    return WriteFeatures(out, context, converter, writer, route,
                         [&](IJSONWriter2* extended, const CPathI& path)
                         {
                             return WriteRoutePointFeatures(context, converter, facilitiesClassId,
                                                            incidentsClassId, extended, path,
                                                            pointObjectId);
                         });
}

HRESULT WriteLinesSet(const DirectionsJsonContext& context,
                      IJSONConverterGeometry* converter,
                      bool skipFieldAliases,
                      bool returnZ,
                      IJSONWriter* writer,
                      const CRouteI& route)
{
    Members out(writer);
    out.Object().String(u"geometryType", u"tovuGeometryPolyline");
    if (!skipFieldAliases)
    {
        out.Object(u"fieldAliases");
        WriteAliases(out, kLineAliases);
        out.EndObject();
    }
    // Says whether the polylines carry measures, from the same flag that decides in
    // BuildDirectionLineGeometry whether they are set.
    out.Boolean(u"hasM", context.geometry->measures);
    // Written only when asked for; otherwise the member is left out, not written as false.
    if (returnZ)
        out.Boolean(u"hasZ", true);
    // Counts points, not lines. It runs over all the paths just as pointObjectId does in the
    // points set, which keeps DirectionPointID pointing at the right ObjectID from the second path
    // on.
    std::uint32_t directionPointId = 0;
    std::uint32_t lineObjectId = 0;
    return WriteFeatures(out, context, converter, writer, route,
                         [&](IJSONWriter2* extended, const CPathI& path)
                         {
                             return WriteRouteLineFeatures(context, converter, extended, path,
                                                           lineObjectId, directionPointId);
                         });
}

// A converter with its geometry face, given writer and the options when there are options.
HRESULT CreateConverter(IJSONWriter* writer,
                        IPropertySet* options,
                        ComPtr<IJSONConverterGeometry>& converter)
{
    // The options are set together with one writer, so each of the two writers gets a converter of
    // its own.
    HRESULT hr =
        rovadel::com::CreateRunningObject(rovadel::host::ids::CLSID_JsonConverter, converter);
    if (FAILED(hr) || options == nullptr)
        return hr;
    ComPtr<IJSONConverterOptions> withOptions;
    if (FAILED(hr = converter.As(withOptions)))
        return hr;
    // As can succeed and still give no interface; options that can't be passed on are an error, as
    // ignoring them would write output other than what was asked for.
    if (!withOptions)
        return E_NOINTERFACE;
    return withOptions->SetOptions(writer, options);
}
} // namespace

HRESULT WriteDirectionsJson(const DirectionsJsonContext& context,
                            std::uint32_t facilitiesClassId,
                            std::uint32_t incidentsClassId,
                            IJSONWriter* pointsWriter,
                            IJSONWriter* linesWriter,
                            const CRouteI* route)
{
    // The geometry context is required as well as the writers and the route, because "hasM" and
    // the kept geometries are read from it without a further test.
    if (pointsWriter == nullptr || linesWriter == nullptr || route == nullptr ||
        context.geometry == nullptr)
        return E_UNEXPECTED;
    return rovadel::com::RunAtBoundary(
        [&]() -> HRESULT
        {
            // Everything that can refuse the call does so before anything is written.
            ComPtr<IJSONConverterGeometry> points;
            // Both converters and both options are ready before the first member goes out, so a
            // bad option or a missing converter leaves the two writers untouched.
            ComPtr<IJSONConverterGeometry> lines;
            IPropertySet* options = context.options.Get();
            HRESULT hr = CreateConverter(pointsWriter, options, points);
            if (FAILED(hr) || FAILED(hr = CreateConverter(linesWriter, options, lines)))
                return hr;
            bool returnZ = false;
            bool skipFieldAliases = false;
            if (FAILED(hr = ReadOption(options, u"returnZ", returnZ)) ||
                FAILED(hr = ReadOption(options, u"SkipFieldAliases", skipFieldAliases)))
                return hr;
            // The points set is finished before the lines set is begun; if it fails, nothing has
            // been written to linesWriter.
            if (FAILED(hr = WritePointsSet(context, points.Get(), facilitiesClassId,
                                           incidentsClassId, skipFieldAliases, pointsWriter,
                                           *route)))
                return hr;
            if (FAILED(hr = WriteLinesSet(context, lines.Get(), skipFieldAliases, returnZ,
                                          linesWriter, *route)))
                return hr;
            // Success codes such as S_FALSE from the last write are not passed on; the caller sees
            // S_OK or a failure.
            return S_OK;
        });
}

// Writes a path's items as point features, each followed directly by the events under it.
// pointObjectId holds the last id given and is carried on by the caller into the next path.
HRESULT WriteRoutePointFeatures(const DirectionsJsonContext& context,
                                IJSONConverterGeometry* converter,
                                std::uint32_t facilitiesClassId,
                                std::uint32_t incidentsClassId,
                                IJSONWriter2* writer,
                                const CPathI& path,
                                std::uint32_t& pointObjectId)
{
    if (writer == nullptr || converter == nullptr || context.geometry == nullptr)
        return E_UNEXPECTED;
    HRESULT hr = S_OK;
    // One point object serves the items and events that have no kept geometry. This works because
    // each feature is written before the next one is placed.
    const ComPtr<IPoint> point = CreatePointObject(&hr);
    if (!point)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // A path without directions adds no features and is not an error.
    CDirectionsI* directions = DirectionsOf(path);
    if (directions == nullptr)
        return S_OK;
    const auto routeId = static_cast<std::int32_t>(path.GetID());
    const bool levels = directions->HasLevels() != 0;
    // Starts at 0 for each path and is raised before use, so the first point has Sequence 1.
    // Events draw from the same counter: an item with two events takes 1, 2 and 3, and the next
    // item takes 4.
    std::uint32_t sequence = 0;
    std::uint32_t count = 0;
    directions->GetItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const ItemInfo info = ReadItem(*directions, i);
        // A skipped item uses up no ObjectID and no Sequence. WriteRouteLineFeatures raises
        // directionPointId under the same two conditions.
        if (!info.item || !info.maneuver)
            continue;
        CDirItemI& item = *info.item;
        Members out(writer);
        out.Object()
            .Object(u"attributes")
            .Integer(u"ObjectID", ++pointObjectId)
            .Integer(u"RouteID", routeId)
            .Integer(u"Sequence", ++sequence);
        CMyDateTime time;
        CMyDateTime offset;
        const bool timed = item.GetStartTime(time);
        const bool hasOffset = item.GetStartUTCOffset(offset);
        WriteArrival(out, timed, time, hasOffset, offset);
        // The stop members go into the attributes object that is open here, through another
        // Members on the same writer; Then brings their failure back into out.
        out.Then(
            [&] {
                return WriteStopAttributes(writer, facilitiesClassId, incidentsClassId, path, item);
            });
        // The value used when GetManeuverType leaves code alone, so "DirectionPointType" is
        // written in either case.
        std::uint32_t code = 1;
        info.maneuver->GetManeuverType(code);
        out.Integer(u"DirectionPointType", DirectionPointTypeOfManeuver(code));
        // May stay null; WriteTextAttributes then writes nothing and succeeds.
        CMyUnkPtr<CLngTextI> texts;
        info.maneuver->GetTexts(texts);
        out.Then([&] { return WriteTextAttributes(writer, texts.Get()); });
        double azimuth = 0.0;
        info.maneuver->GetAzimuth(azimuth);
        out.Rounded(u"Azimuth", azimuth, 2);
        // Only a known level: a level the network leaves unset stays out, as it stays null in
        // the table.
        if (levels && info.network && info.network->HasStartLevel() != 0)
            out.Integer(u"Level", info.network->GetStartLevel());
        // The point the features of the run placed, where they kept it; else placed here.
        const ComPtr<IGeometry> kept =
            TakeItemGeometry(*context.geometry, info.item.Get(), ItemPart::Point);
        // The order matters when the point is placed here: reset to the route's reference, place,
        // then project and write. A kept geometry skips the first two steps and goes straight to
        // projection.
        if (!kept)
            out.EndObject()
                .Then([&] { return ResetGeometry(context, point.Get()); })
                .Then(
                    [&] {
                        return PlaceItemPoint(*context.geometry, path, info.network.Get(),
                                              point.Get());
                    })
                .Then([&] { return WriteGeometryMember(context, converter, writer, point.Get()); });
        else
            out.EndObject().Then(
                [&] { return WriteGeometryMember(context, converter, writer, kept.Get()); });
        // The item's feature is closed before its events, which are features of their own in the
        // same array. The shared point is free again by then, as the item's geometry has been
        // written.
        out.EndObject().Then(
            [&]
            {
                return WriteEventPointFeatures(context, converter, writer, path, point.Get(), item,
                                               routeId, levels, sequence, pointObjectId);
            });
        // Tested once per item: after a failure the rest of the item's steps in the chain do
        // nothing, and the loop ends here.
        if (FAILED(out.Result()))
            return out.Result();
    }
    return S_OK;
}

// Writes the events under an item as point features with the fixed type tovuDPTGeneralEvent. Both
// counters belong to the caller, so the numbering runs on from the item just written and into the
// one after it.
HRESULT WriteEventPointFeatures(const DirectionsJsonContext& context,
                                IJSONConverterGeometry* converter,
                                IJSONWriter2* writer,
                                const CPathI& path,
                                IPoint* point,
                                CDirItemI& item,
                                std::int32_t routeId,
                                bool levels,
                                std::uint32_t& sequence,
                                std::uint32_t& pointObjectId)
{
    if (writer == nullptr || converter == nullptr || point == nullptr ||
        context.geometry == nullptr)
        return E_UNEXPECTED;
    CMyUnkPtr<CDirNetworkInfoI> network;
    // Events are placed through the item's network information. Without it none are written, and
    // the line walk likewise adds no events for such an item.
    if (!item.GetNetworkInfo(network) || !network)
        return S_OK;
    std::uint32_t count = 0;
    item.GetSubItemCount(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CDirSubItemI> event;
        item.GetSubItem(static_cast<std::int32_t>(i), event);
        if (!event)
            continue;
        Members out(writer);
        out.Object()
            .Object(u"attributes")
            .Integer(u"ObjectID", ++pointObjectId)
            .Integer(u"RouteID", routeId)
            .Integer(u"Sequence", ++sequence);
        CMyDateTime time;
        CMyDateTime offset;
        const bool timed = event->GetArrivalTime(time);
        const bool hasOffset = event->GetArrivalUTCOffset(offset);
        WriteArrival(out, timed, time, hasOffset, offset);
        out.Integer(u"DirectionPointType", static_cast<std::int32_t>(tovuDPTGeneralEvent));
        CMyUnkPtr<CLngTextI> texts;
        event->GetTexts(texts);
        out.Then([&] { return WriteTextAttributes(writer, texts.Get()); });
        // An event has no level of its own here; it takes the start level of the item it belongs
        // to.
        if (levels && network->HasStartLevel() != 0)
            out.Integer(u"Level", network->GetStartLevel());
        // The event itself is the key here, not its item, so each event finds its own kept point.
        const ComPtr<IGeometry> kept =
            TakeItemGeometry(*context.geometry, event.Get(), ItemPart::Point);
        if (!kept)
            out.EndObject()
                .Then([&] { return ResetGeometry(context, point); })
                .Then(
                    [&] {
                        return PlaceEventPoint(*context.geometry, path, network.Get(), *event,
                                               point);
                    })
                .Then([&] { return WriteGeometryMember(context, converter, writer, point); });
        else
            out.EndObject().Then(
                [&] { return WriteGeometryMember(context, converter, writer, kept.Get()); });
        out.EndObject();
        if (FAILED(out.Result()))
            return out.Result();
    }
    return S_OK;
}

// Adds the stop's name and id to the attributes the caller has open. It opens and closes nothing,
// and an item that is neither an arrival nor a departure adds no members.
HRESULT WriteStopAttributes(IJSONWriter2* writer,
                            std::uint32_t facilitiesClassId,
                            std::uint32_t incidentsClassId,
                            const CPathI& path,
                            CDirItemI& item)
{
    if (writer == nullptr)
        return E_UNEXPECTED;
    std::uint32_t kind = 0;
    item.GetType(kind);
    if (kind != kRouteItemArrival && kind != kRouteItemDeparture)
        return S_OK;
    std::uint32_t index = 0;
    // A departure uses the index as given, an arrival the one after it: with index 2 a departure
    // names stop 2 and an arrival stop 3. The increment runs only for an arrival, and 4294967295
    // wraps to 0, which the test below catches so that the first stop is not named by mistake.
    item.GetStopIndex(index);
    // A stop the path does not hold writes no stop members, as the table leaves its fields null.
    if (kind == kRouteItemArrival && ++index == 0)
        return S_OK;
    CMyUnkPtr<CDirStopsCollI> stops;
    CMyUnkPtr<CDirStopI> stop;
    // The index is checked against the count before the stop is asked for, and a stop that can't
    // be read is treated like one that is not there.
    if (!path.GetStops(stops) || !stops || index >= stops->GetCount() ||
        !stops->GetItem(index, stop) || !stop)
        return S_OK;
    // A stop without a name still gets a "Name" member, with an empty text in place of null.
    const char16_t* name = stop->GetName();
    Members out(writer);
    out.String(u"Name", name != nullptr ? name : u"");
    const std::uint32_t c = stop->GetInputClassId();
    const char16_t* idMember = nullptr;
    // Both ids equal is tested first; a later place would never be reached, as the incident test
    // would already match. A class that is neither writes the name without an id member.
    if (c == facilitiesClassId && c == incidentsClassId)
        idMember = u"StopID";
    else if (c == incidentsClassId)
        idMember = u"IncidentID";
    else if (c == facilitiesClassId)
        idMember = u"FacilityID";
    if (idMember != nullptr)
        out.Integer(idMember, stop->GetObjectId());
    return out.Result();
}

// Writes the item's or event's texts, one member for each tag that has a field. A text that can't
// be read is passed over, while a failed write ends the loop.
HRESULT WriteTextAttributes(IJSONWriter2* writer, CLngTextI* texts)
{
    if (writer == nullptr)
        return E_UNEXPECTED;
    if (texts == nullptr)
        return S_OK;
    Members out(writer);
    const std::uint32_t count = texts->GetCount();
    for (std::uint32_t k = 0; k < count && SUCCEEDED(out.Result()); ++k)
    {
        std::uint32_t tag = 0;
        CMyUnkPtr<CLngStringI> string;
        if (!texts->GetTag(k, tag) || !texts->GetString(k, string) || !string)
            continue;
        // Tags without a field give null and are skipped. The name returned goes to MemberName, so
        // it has to be a fixed text whose address always stands for the same field.
        const char16_t* field = DirectionPointTextField(tag);
        if (field != nullptr)
            out.String(field, string->GetText());
    }
    return out.Result();
}

// The plain writer is enough, since aliases are strings. The three lists are written in the order
// of the fields, with the stop's id in the middle chosen by the kind of analysis.
HRESULT WritePointFieldAliases(const DirectionsJsonContext& context, IJSONWriter* writer)
{
    if (writer == nullptr)
        return E_UNEXPECTED;
    Members out(writer);
    out.Object(u"fieldAliases");
    WriteAliases(out, kPointAliasesBeforeStop);
    if (context.closestFacility)
        WriteAliases(out, kClosestFacilityStopAliases);
    else
        WriteAliases(out, kRouteStopAliases);
    WriteAliases(out, kPointAliasesAfterStop);
    const HRESULT hr = out.EndObject().Result();
    return FAILED(hr) ? hr : S_OK;
}

// Writes up to two lines for each item, its maneuver segment and then its segment. lineObjectId
// and directionPointId hold the last values used and carry on into the next path.
HRESULT WriteRouteLineFeatures(const DirectionsJsonContext& context,
                               IJSONConverterGeometry* converter,
                               IJSONWriter2* writer,
                               const CPathI& path,
                               std::uint32_t& lineObjectId,
                               std::uint32_t& directionPointId)
{
    if (writer == nullptr || converter == nullptr || context.geometry == nullptr)
        return E_UNEXPECTED;
    // Two working polylines, refilled for each item whose lines were not kept.
    ComPtr<IGeometry> maneuverSegment;
    ComPtr<IGeometry> segment;
    if (FAILED(CreatePolylineObject().As(maneuverSegment)) ||
        FAILED(CreatePolylineObject().As(segment)) || !maneuverSegment || !segment)
        return E_OUTOFMEMORY;
    CDirectionsI* directions = DirectionsOf(path);
    if (directions == nullptr)
        return S_OK;
    const auto routeId = static_cast<std::int32_t>(path.GetID());
    const bool levels = directions->HasLevels() != 0;
    std::uint32_t count = 0;
    directions->GetItemCount(count);
    HRESULT hr = S_OK;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const ItemInfo info = ReadItem(*directions, i);
        // Raised before the network test below: an item without network information has no lines
        // but does have a point, and its number must be counted or the lines after it would name
        // the wrong point.
        if (info.item && info.maneuver)
            ++directionPointId;
        if (!info.item || !info.maneuver || !info.network)
            continue;
        CDirNetworkInfoI& network = *info.network;
        // The lines the features of the run built, where they kept them; else built here.
        ComPtr<IGeometry> keptManeuver =
            TakeItemGeometry(*context.geometry, info.item.Get(), ItemPart::ManeuverSegment);
        ComPtr<IGeometry> keptSegment =
            TakeItemGeometry(*context.geometry, info.item.Get(), ItemPart::Segment);
        // One missing line is enough to build both again, because BuildDirectionLineGeometry fills
        // the pair in one call. Both are reset first, since they may hold the previous item's
        // lines in the output's reference.
        if ((!keptManeuver || !keptSegment) &&
            (FAILED(hr = ResetGeometry(context, maneuverSegment.Get())) ||
             FAILED(hr = ResetGeometry(context, segment.Get())) ||
             FAILED(hr = BuildDirectionLineGeometry(*context.geometry, path, network,
                                                    maneuverSegment.Get(), segment.Get()))))
            return hr;
        // Replaces the pair together, so a single kept line is dropped in favour of the one just
        // built. These are the working polylines themselves, not copies, and are good only until
        // the next reset.
        if (!keptManeuver || !keptSegment)
        {
            keptManeuver = maneuverSegment;
            keptSegment = segment;
        }
        // The maneuver segment comes first, so it has the lower ObjectID when both are written.
        for (const bool maneuverPart : {true, false})
        {
            IGeometry* line = maneuverPart ? keptManeuver.Get() : keptSegment.Get();
            VARIANT_BOOL empty = VARIANT_TRUE;
            if (FAILED(hr = line->get_IsEmpty(&empty)))
                return hr;
            // An empty line is no feature and uses up no ObjectID: an item with only a segment
            // takes one id, not two.
            if (empty != VARIANT_FALSE)
                continue;
            // Done here because WriteLine, unlike WriteGeometryMember, does not project.
            if (FAILED(hr = ProjectToOutput(context, line)))
                return hr;
            ++lineObjectId;
            hr = maneuverPart ? WriteManeuverSegmentLine(writer, converter, routeId, lineObjectId,
                                                         directionPointId, line, levels, network)
                              : WriteSegmentLine(writer, converter, routeId, lineObjectId,
                                                 directionPointId, line, levels, network);
            if (FAILED(hr))
                return hr;
        }
        // The events' points are numbered after their item's, so they are added only once the
        // item's lines are written. If an item's point is 1 and it has two events, its lines carry
        // 1, the events are 2 and 3, and the next item's raise gives 4.
        std::uint32_t events = 0;
        info.item->GetSubItemCount(events);
        directionPointId += events;
    }
    return S_OK;
}

// Supplies the values of the maneuver part, whose levels run from the start level to the middle
// level; WriteLine does the writing.
HRESULT WriteManeuverSegmentLine(IJSONWriter2* writer,
                                 IJSONConverterGeometry* converter,
                                 std::int32_t routeId,
                                 std::uint32_t lineObjectId,
                                 std::uint32_t directionPointId,
                                 IGeometry* polyline,
                                 bool levels,
                                 CDirNetworkInfoI& networkInfo)
{
    return WriteLine(writer, converter, routeId, lineObjectId, directionPointId, polyline,
                     LineValuesOf(networkInfo, tovuDLTManeuverSegment, levels));
}

// The same for the part after the maneuver, whose levels run from the middle level to the end
// level.
HRESULT WriteSegmentLine(IJSONWriter2* writer,
                         IJSONConverterGeometry* converter,
                         std::int32_t routeId,
                         std::uint32_t lineObjectId,
                         std::uint32_t directionPointId,
                         IGeometry* polyline,
                         bool levels,
                         CDirNetworkInfoI& networkInfo)
{
    return WriteLine(writer, converter, routeId, lineObjectId, directionPointId, polyline,
                     LineValuesOf(networkInfo, tovuDLTSegment, levels));
}
