#include "host/import/NetworkRoute.h"

#include "geometry/GroundDistance.h"
#include "solver/SolverObjects.h"
#include "host/GeodatabaseIds.h"
#include "host/SolverIds.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "host/geometry/SpatialReferenceFactory.h"
#include "host/import/OsmImport.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkStore.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/SolverFactory.h"
#include "host/solver/TraversalResult.h"
#include "host/solver/TraversalValues.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/Crt.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace rovadel::host::osm
{
namespace
{
class Bstr
{
  public:
    explicit Bstr(std::u16string_view text)
        : m_b(SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size())))
    {
    }
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(m_b); }
    operator BSTR() const noexcept { return m_b; }
    BSTR* Put() noexcept { return &m_b; }
    std::string Utf8() const
    {
        return m_b ? crt::Utf16ToUtf8(std::u16string_view(m_b, SysStringLen(m_b))) : std::string();
    }

  private:
    BSTR m_b = nullptr;
};

class Variant
{
  public:
    Variant() { VariantInit(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&v); }
    VARIANT v;
};

std::string HResultText(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The message of the thread's error information, else the code.
std::string Describe(HRESULT hr)
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) == S_OK && info)
    {
        Bstr text;
        if (SUCCEEDED(info->GetDescription(text.Put())) && !text.Utf8().empty())
            return text.Utf8();
    }
    return HResultText(hr);
}

void Check(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        throw RouteError(std::string(what) + " failed: " + Describe(hr));
}

std::int32_t FieldIndex(IClass* table, std::u16string_view name)
{
    std::int32_t index = -1;
    Bstr n(name);
    if (FAILED(table->FindField(n, &index)) || index < 0)
        throw RouteError("the table has no field " + crt::Utf16ToUtf8(name));
    return index;
}

// A value as a number; none for an empty or null one or one that does not convert.
std::optional<double> NumberOf(const VARIANT& raw)
{
    if (raw.vt == VT_EMPTY || raw.vt == VT_NULL)
        return std::nullopt;
    Variant number;
    if (FAILED(VariantChangeType(&number.v, &raw, 0, VT_R8)))
        return std::nullopt;
    return number.v.dblVal;
}

std::optional<double> Number(IRowBuffer* row, std::int32_t index)
{
    Variant raw;
    if (FAILED(row->get_Value(index, &raw.v)))
        return std::nullopt;
    return NumberOf(raw.v);
}

std::string TextOf(IRowBuffer* row, std::int32_t index)
{
    Variant raw;
    if (FAILED(row->get_Value(index, &raw.v)) || raw.v.vt != VT_BSTR || !raw.v.bstrVal)
        return {};
    return crt::Utf16ToUtf8(std::u16string_view(raw.v.bstrVal, SysStringLen(raw.v.bstrVal)));
}

void PutValue(IRowBuffer* row, std::int32_t index, VARIANT value)
{
    Check(row->put_Value(index, value), "setting a stop's field");
}

// Every row of a table in object-id order.
// printf-style formatting into a string of whatever length the text needs (no line is cut).
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0)
    {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

template <class F> void EachRow(ITable* table, F&& f)
{
    ComPtr<ICursor> cursor;
    Check(table->Search(nullptr, VARIANT_FALSE, cursor.Put()), "reading a table");
    for (;;)
    {
        ComPtr<IRow> row;
        const HRESULT hr = cursor->NextRow(row.Put());
        Check(hr, "reading a row");
        if (hr != S_OK || !row)
            break;
        f(row.Get());
    }
}

// Calls f(row, object id) for each junction row of the traversal result that stands for a row of
// an input class (a stop), with the object id of that input row.
template <class F>
void EachInputJunction(ITraversalResultQuery* tables,
                       const std::map<std::int32_t, bool>& inputSources,
                       F&& f)
{
    ComPtr<ITable> junctions;
    Check(tables->get_ElementTable(kTraversalJunctions, junctions.Put()), "reading the junctions");
    const std::int32_t sourceField = FieldIndex(junctions.Get(), u"SourceID");
    const std::int32_t oidField = FieldIndex(junctions.Get(), u"SourceOID");
    EachRow(junctions.Get(),
            [&](IRow* row)
            {
                const auto sourceId =
                    static_cast<std::int32_t>(Number(row, sourceField).value_or(0));
                const auto source = inputSources.find(sourceId);
                if (source == inputSources.end() || !source->second)
                    return;
                f(row, static_cast<std::int32_t>(Number(row, oidField).value_or(0)));
            });
}

bool IsGeographic(INetworkDataset* dataset)
{
    auto faces = ComPtr<INetworkDataset>(dataset).As<INetworkSpatialReference>();
    ComPtr<ISpatialReference> reference;
    if (!faces || FAILED(faces->get_SpatialReference(reference.Put())) || !reference)
        return false;
    return static_cast<bool>(reference.As<IGeographicCoordinateSystem>());
}

bool HasAttribute(INetworkDataset* dataset, std::u16string_view name)
{
    ComPtr<INetworkAttribute> attribute;
    Bstr n(name);
    return dataset->get_AttributeByName(n, attribute.Put()) == S_OK && attribute;
}

// Writes stops into the solver's stops class.
class StopWriter
{
  public:
    explicit StopWriter(IFeatureClass* stops)
        : m_stops(stops), m_name(FieldIndex(stops, u"Name")),
          m_sequence(FieldIndex(stops, u"Sequence")), m_route(FieldIndex(stops, u"RouteName"))
    {
    }

    // Answers the new row's object id.
    std::int32_t Add(const StopPoint& at,
                     const std::string& name,
                     std::int32_t sequence,
                     const std::string& routeName)
    {
        ComPtr<IFeature> feature;
        Check(m_stops->CreateFeature(feature.Put()), "adding a stop");
        ComPtr<IPoint> point = NewPoint(at.x, at.y);
        Check(feature->putref_Shape(point.Get()), "placing a stop");
        Bstr text(crt::Utf8ToUtf16(name));
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = text;
        PutValue(feature.Get(), m_name, v);
        Bstr route(crt::Utf8ToUtf16(routeName));
        if (!routeName.empty())
        {
            v.bstrVal = route;
            PutValue(feature.Get(), m_route, v);
        }
        v.vt = VT_I4;
        v.lVal = sequence;
        PutValue(feature.Get(), m_sequence, v);
        Check(feature->Store(), "storing a stop");
        std::int32_t oid = 0;
        Check(feature->get_OID(&oid), "reading a stop's object id");
        return oid;
    }

  private:
    IFeatureClass* m_stops;
    std::int32_t m_name;
    std::int32_t m_sequence;
    std::int32_t m_route;
};

// LocatedInputs' reading of the junction rows where the result keeps them
// (ITraversalResultValues), which makes no row object per junction; false, and nothing located,
// when the result does not hand them out so.
bool LocatedInPlace(IUnknown* result,
                    ITraversalResultQuery* tables,
                    const std::map<std::int32_t, bool>& inputSources,
                    const std::map<std::int32_t, std::size_t>& rows,
                    std::map<std::size_t, StopPoint>& located)
{
    ComPtr<ITraversalResultValues> values;
    if (FAILED(result->QueryInterface(IidOf<ITraversalResultValues>(), values.PutVoid())) ||
        !values)
        return false;
    ComPtr<ITable> junctions;
    Check(tables->get_ElementTable(kTraversalJunctions, junctions.Put()), "reading the junctions");
    const std::int32_t fields[] = {FieldIndex(junctions.Get(), u"SourceID"),
                                   FieldIndex(junctions.Get(), u"SourceOID")};
    std::int32_t count = 0;
    Check(junctions->RowCount(nullptr, &count), "counting the junctions");
    const auto room = static_cast<std::size_t>(count);
    std::vector<VARIANT> numbers(2 * room); // numbers only: they own nothing
    std::vector<double> xy(2 * room);
    std::vector<std::uint8_t> has(room);
    std::int32_t numberRows = 0;
    std::int32_t pointRows = 0;
    if (values->ReadNumbers(kTraversalJunctions, fields, 2, count, numbers.data(), &numberRows) !=
            S_OK ||
        values->ReadJunctionPoints(count, xy.data(), has.data(), &pointRows) != S_OK ||
        numberRows != pointRows)
        return false;
    std::map<std::size_t, StopPoint> found;
    for (std::size_t r = 0; r < static_cast<std::size_t>(numberRows); ++r)
    {
        const auto sourceId = static_cast<std::int32_t>(NumberOf(numbers[2 * r]).value_or(0));
        const auto source = inputSources.find(sourceId);
        if (source == inputSources.end() || !source->second)
            continue;
        const auto wanted =
            rows.find(static_cast<std::int32_t>(NumberOf(numbers[2 * r + 1]).value_or(0)));
        if (wanted == rows.end())
            continue;
        // A stop without a point of its own is left to the row's shape.
        if (has[r] == 0)
            return false;
        found[wanted->second] = StopPoint{xy[2 * r], xy[2 * r + 1]};
    }
    located = std::move(found);
    return true;
}

// Where the last solve placed the input rows asked for (object id -> index): their junction rows
// in the traversal result.
std::map<std::size_t, StopPoint> LocatedInputs(ISolverContext* context,
                                               const std::map<std::int32_t, std::size_t>& rows)
{
    std::map<std::size_t, StopPoint> located;
    ComPtr<IUnknown> resultObject;
    Check(context->get_Result(resultObject.Put()), "reaching the result");
    auto traversal =
        resultObject ? resultObject.As<ITraversalResult>() : ComPtr<ITraversalResult>();
    auto tables =
        resultObject ? resultObject.As<ITraversalResultQuery>() : ComPtr<ITraversalResultQuery>();
    if (!traversal || !tables)
        throw RouteError("the solve gave no traversal result");
    std::map<std::int32_t, bool> inputSources;
    std::int32_t sourceCount = 0;
    Check(traversal->get_SourceCount(&sourceCount), "reading the result's sources");
    for (std::int32_t i = 0; i < sourceCount; ++i)
    {
        ComPtr<ITraversalResultSource> source;
        Check(traversal->get_Source(i, source.Put()), "reading a result source");
        std::int32_t id = 0, kind = 0;
        Check(source->get_ID(&id), "reading a source id");
        Check(source->get_SourceKind(&kind), "reading a source kind");
        inputSources[id] = kind == kTraversalSourceInputClass;
    }
    if (LocatedInPlace(resultObject.Get(), tables.Get(), inputSources, rows, located))
        return located;
    EachInputJunction(tables.Get(), inputSources,
                      [&](IRow* row, std::int32_t oid)
                      {
                          const auto wanted = rows.find(oid);
                          if (wanted == rows.end())
                              return;
                          auto shaped = ComPtr<IRow>(row).As<IFeature>();
                          ComPtr<IGeometry> shape;
                          if (!shaped || FAILED(shaped->get_Shape(shape.Put())) || !shape)
                              return;
                          if (auto point = shape.As<IPoint>())
                          {
                              StopPoint at;
                              point->QueryCoords(&at.x, &at.y);
                              located[wanted->second] = at;
                          }
                      });
    return located;
}

// The distance on the ground between two points of the network's reference.
double GroundMeters(const StopPoint& a, const StopPoint& b, bool geographic)
{
    if (geographic)
        return geometry::GreatCircleMeters(a.x, a.y, b.x, b.y);
    return std::hypot(b.x - a.x, b.y - a.y);
}

// "2,013 m".
std::string Meters(double meters)
{
    std::string digits = std::to_string(static_cast<long long>(std::llround(meters)));
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits + " m";
}

// "1 edge", "12 edges".
std::string Edges(std::int32_t count)
{
    return std::to_string(count) + (count == 1 ? " edge" : " edges");
}

// Why stops may be unreachable: those located on a small piece of the network, as a clause
// ("; stop 2 lies on ..."); empty when every stop lies on a main piece.
std::string CutOffStops(const RouteReport& report, const char* mode)
{
    std::string text;
    for (std::size_t i = 0; i < report.stops.size(); ++i)
    {
        const RouteStopReport& stop = report.stops[i];
        if (stop.mainPiece)
            continue;
        text += "; stop " + std::to_string(i + 1) + " lies on ";
        if (stop.pieceEdges == 0)
            text += std::string("a one-way stretch between parts of the network that ") + mode +
                    " cannot travel both ways between";
        else
            text += "a piece of " + Edges(stop.pieceEdges) +
                    " cut off from the rest of the network for " + mode +
                    " (no way in, or no way out)";
    }
    return text;
}

// The bound the network store puts on coordinates: a stop beyond it can be on no network.
constexpr double kStopCoordinateLimit = 1e10;

bool IsLonLat(const StopPoint& stop)
{
    return std::fabs(stop.x) <= 180.0 && std::fabs(stop.y) <= 90.0;
}

// The shortest text that reads back as the number ("1e+308", not its 309 digits).
std::string ShortNumber(double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// A longitude and latitude (WGS 84) in the network's reference.
StopPoint FromLonLat(INetworkDataset* dataset, const StopPoint& lonLat)
{
    if (!IsLonLat(lonLat))
        throw RouteError("the stop " + ShortNumber(lonLat.x) + "," + ShortNumber(lonLat.y) +
                         " is no longitude,latitude");
    auto faces = ComPtr<INetworkDataset>(dataset).As<INetworkSpatialReference>();
    ComPtr<ISpatialReference> target;
    if (!faces || FAILED(faces->get_SpatialReference(target.Put())) || !target)
        throw RouteError("the network has no spatial reference to project longitude and "
                         "latitude into");
    ComPtr<ISpatialReference> wgs84;
    Check(CreateSpatialReferenceFromEpsg(4326, wgs84.Put()), "making the WGS 84 reference");
    ComPtr<IPoint> point = NewPoint(lonLat.x, lonLat.y);
    auto shape = point.As<IGeometry>();
    Check(shape->putref_SpatialReference(wgs84.Get()), "placing a stop");
    Check(shape->Project(target.Get()), "projecting a stop into the network's reference");
    StopPoint at;
    Check(point->QueryCoords(&at.x, &at.y), "reading a projected stop");
    return at;
}

std::optional<double> ParseNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

std::vector<StopPoint> ParseStops(std::string_view text, bool lonLat)
{
    std::vector<StopPoint> stops;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string_view item = text.substr(start, end - start);
        const std::size_t comma = item.find(',');
        const auto x =
            comma == std::string_view::npos ? std::nullopt : ParseNumber(item.substr(0, comma));
        const auto y =
            comma == std::string_view::npos ? std::nullopt : ParseNumber(item.substr(comma + 1));
        if (!x || !y)
            throw RouteError("the stop '" + std::string(item) + "' is not of the form x,y");
        const StopPoint stop{*x, *y};
        if (lonLat && !IsLonLat(stop))
            throw RouteError("the stop '" + std::string(item) +
                             "' is no longitude,latitude (longitude -180 to 180, latitude -90 "
                             "to 90)");
        if (!(std::fabs(stop.x) <= kStopCoordinateLimit &&
              std::fabs(stop.y) <= kStopCoordinateLimit))
            throw RouteError("the stop '" + std::string(item) +
                             "' lies beyond any network (coordinates are within 1e10 of 0)");
        stops.push_back(stop);
        start = end + 1;
    }
    if (stops.size() < 2)
        throw RouteError("a route needs at least two stops");
    return stops;
}

ComPtr<INetworkDataset> OpenRouteNetwork(const std::string& networkPath)
{
    std::error_code ec;
    if (!networkPath.starts_with("/vsimem/") && !std::filesystem::exists(networkPath, ec))
        throw RouteError("the network " + networkPath + " does not exist");
    // A FIFO or a device would block the open or never end.
    if (!networkPath.starts_with("/vsimem/") && !std::filesystem::is_regular_file(networkPath, ec))
        throw RouteError("the network " + networkPath + " is not a file");
    ComPtr<INetworkDataset> dataset;
    if (const HRESULT hr = OpenNetworkDatasetFile(networkPath, dataset.Put()); FAILED(hr))
    {
        const std::string message = LastNetworkError();
        throw RouteError("cannot open the network " + networkPath + ": " +
                         (message.empty() ? HResultText(hr) : message));
    }
    return dataset;
}

SolvedRoute SolveRouteWithContext(const std::string& networkPath,
                                  const std::vector<StopPoint>& stops,
                                  const RouteOptions& options)
{
    ComPtr<INetworkDataset> dataset = OpenRouteNetwork(networkPath);
    return SolveRouteWithContext(dataset, stops, options);
}

SolvedRoute SolveRouteWithContext(const ComPtr<INetworkDataset>& dataset,
                                  const std::vector<StopPoint>& stops,
                                  const RouteOptions& options)
{
    if (stops.size() < 2)
        throw RouteError("a route needs at least two stops");
    ComPtr<ISolverContext> context;
    Check(CreateRouteSolverContext(dataset.Get(), context.Put()), "creating the route solver");
    ComPtr<IUnknown> solverObject;
    Check(context->get_Solver(solverObject.Put()), "reaching the solver");
    auto solver = solverObject.As<ISolver>();
    auto settings = solverObject.As<ISolverSettings>();
    auto restrictions = solverObject.As<ISolverRestrictions>();
    if (!solver || !settings || !restrictions)
        throw RouteError("the route solver lacks its settings");
    // Driving takes the quickest way by the rules of the road; walking the shortest way on any
    // street or walkway, in either direction.
    const char16_t* impedanceName = options.walking ? kLengthAttribute : kTimeAttribute;
    if (HasAttribute(dataset.Get(), impedanceName))
    {
        Bstr impedance(impedanceName);
        Check(settings->put_ImpedanceAttributeName(impedance), "choosing the impedance");
    }
    // A new solver obeys the restrictions used by default; the mode chooses its own: cars keep
    // to one-way streets, roads open to cars and turn restrictions, walkers to ways open to
    // walking, in either direction.
    Check(restrictions->RemoveAllRestrictionAttributeNames(), "clearing the restrictions");
    const std::vector<const char16_t*> rules =
        options.walking ? std::vector<const char16_t*>{kWalkingAttribute}
                        : std::vector<const char16_t*>{kOneWayAttribute, kDrivingAttribute,
                                                       kTurnRestrictionAttribute};
    for (const char16_t* name : rules)
        if (HasAttribute(dataset.Get(), name))
        {
            Bstr n(name);
            Check(restrictions->AddRestrictionAttributeName(n), "adding a restriction");
        }

    // The stops: in the network's reference, each located on the nearest street open to the
    // mode before the route is solved, so that a stop too far from every street is refused with
    // its distance rather than as a route not found.
    ComPtr<IUnknown> stopsObject;
    Bstr stopsName(u"Stops");
    Check(context->get_ClassByName(stopsName, stopsObject.Put()), "finding the stops");
    auto stopClass = stopsObject ? stopsObject.As<IFeatureClass>() : ComPtr<IFeatureClass>();
    if (!stopClass)
        throw RouteError("the route solver has no stops class");
    StopWriter writer(stopClass.Get());
    const bool geographic = IsGeographic(dataset.Get());
    RouteReport report;
    for (std::size_t i = 0; i < stops.size(); ++i)
    {
        const StopPoint at = options.lonLat ? FromLonLat(dataset.Get(), stops[i]) : stops[i];
        report.stops.push_back({"Stop " + std::to_string(i + 1), stops[i], at, at, 0.0, {}});
    }

    // Each stop located as the solve will locate it.
    auto locator = solverObject.As<ISolverLocator>();
    if (!locator)
        throw RouteError("the route solver cannot locate stops");
    Check(locator->put_SearchTolerance(options.toleranceMeters), "setting the search tolerance");
    const char* mode = options.walking ? "walking" : "cars";
    for (RouteStopReport& stop : report.stops)
    {
        SolverLocation location;
        const HRESULT hr = locator->LocatePoint(stop.projected.x, stop.projected.y, &location);
        Check(hr, "locating the stops");
        if (hr != S_OK)
            throw RouteError(std::string("no stop can be located: the network has no street open "
                                         "to ") +
                             mode);
        stop.located = {location.x, location.y};
        stop.movedMeters = location.meters;
        stop.mainPiece = location.mainPiece;
        stop.pieceEdges = location.pieceEdges;
        stop.movedOffSmallPiece = location.movedOffSmallPiece;
        stop.smallPieceMeters = location.smallPieceMeters;
    }
    // Every stop too far, each with its own distance: "stop 1 is 389 m and stop 2 is 412 m from".
    std::size_t far = 0;
    std::string refusal;
    for (std::size_t i = 0; i < report.stops.size(); ++i)
    {
        const RouteStopReport& stop = report.stops[i];
        if (stop.movedMeters <= options.toleranceMeters)
            continue;
        ++far;
        refusal += (refusal.empty() ? "stop " : " and stop ") + std::to_string(i + 1) + " is " +
                   Meters(stop.movedMeters);
    }
    if (far > 0)
    {
        refusal += " from the nearest street open to " + std::string(mode) + " (the tolerance is " +
                   Meters(options.toleranceMeters) + ")";
        // Numbers that read as longitude and latitude given to a projected network.
        bool lonLatLike = !options.lonLat && !geographic && far == report.stops.size();
        for (const RouteStopReport& stop : report.stops)
            lonLatLike = lonLatLike && IsLonLat(stop.point);
        if (lonLatLike)
            refusal += "; the stops look like longitude,latitude: give --lonlat to project them "
                       "into the network's reference";
        throw RouteError(refusal);
    }

    std::map<std::int32_t, std::size_t> routed;
    for (std::size_t i = 0; i < report.stops.size(); ++i)
        routed[writer.Add(report.stops[i].projected, report.stops[i].name,
                          static_cast<std::int32_t>(i + 1), "")] = i;
    if (const HRESULT hr = solver->Solve(nullptr); FAILED(hr))
    {
        const std::string message = Describe(hr);
        if (hr == SOLVER_E_UNLOCATED)
            throw RouteError("a stop cannot be located: " + message);
        if (hr == SOLVER_E_NO_ROUTE)
            throw RouteError("no route connects the stops: " + message +
                             CutOffStops(report, mode));
        throw RouteError("the solve failed: " + message);
    }
    for (const auto& [index, at] : LocatedInputs(context.Get(), routed))
    {
        report.stops[index].located = at;
        report.stops[index].movedMeters =
            GroundMeters(report.stops[index].projected, at, geographic);
    }
    if (auto* ours = dynamic_cast<solver::SolverObject*>(solver.Get()))
        ours->ReleaseGraph();
    SolvedRoute solved;
    solved.report = std::move(report);
    solved.context = context;
    solved.dataset = dataset;
    solved.stopRows = std::move(routed);
    return solved;
}

RouteReport SolveRoute(const std::string& networkPath,
                       const std::vector<StopPoint>& stops,
                       const RouteOptions& options)
{
    SolvedRoute solved = SolveRouteWithContext(networkPath, stops, options);
    RouteReport& report = solved.report;
    const std::map<std::int32_t, std::size_t>& routed = solved.stopRows;
    ComPtr<ISolverContext>& context = solved.context;

    ComPtr<IUnknown> resultObject;
    Check(context->get_Result(resultObject.Put()), "reaching the result");
    auto traversal =
        resultObject ? resultObject.As<ITraversalResult>() : ComPtr<ITraversalResult>();
    auto tables =
        resultObject ? resultObject.As<ITraversalResultQuery>() : ComPtr<ITraversalResultQuery>();
    if (!traversal || !tables)
        throw RouteError("the solve gave no traversal result");

    // The sources' tables, by traversal-result source id.
    std::map<std::int32_t, ComPtr<ITable>> sourceTables;
    std::map<std::int32_t, bool> inputSources;
    std::int32_t sourceCount = 0;
    Check(traversal->get_SourceCount(&sourceCount), "reading the result's sources");
    for (std::int32_t i = 0; i < sourceCount; ++i)
    {
        ComPtr<ITraversalResultSource> source;
        Check(traversal->get_Source(i, source.Put()), "reading a result source");
        std::int32_t id = 0, kind = 0;
        Check(source->get_ID(&id), "reading a source id");
        Check(source->get_SourceKind(&kind), "reading a source kind");
        ComPtr<ITable> table;
        Check(source->get_Table(table.Put()), "reading a source table");
        sourceTables[id] = table;
        inputSources[id] = kind == kTraversalSourceInputClass;
    }
    std::map<std::pair<std::int32_t, std::int32_t>, std::tuple<std::string, double, double>>
        features;
    auto feature = [&](std::int32_t sourceId, std::int32_t oid)
    {
        const auto key = std::make_pair(sourceId, oid);
        if (const auto it = features.find(key); it != features.end())
            return it->second;
        std::tuple<std::string, double, double> values{"", 0.0, 0.0};
        const auto table = sourceTables.find(sourceId);
        ComPtr<IRow> row;
        if (table != sourceTables.end() && table->second &&
            table->second->GetRow(oid, row.Put()) == S_OK && row)
        {
            std::int32_t index = -1;
            Bstr name(kNameField), meters(kLengthAttribute), minutes(kTimeAttribute);
            if (table->second->FindField(name, &index) == S_OK && index >= 0)
                std::get<0>(values) = TextOf(row.Get(), index);
            if (table->second->FindField(meters, &index) == S_OK && index >= 0)
                std::get<1>(values) = Number(row.Get(), index).value_or(0.0);
            if (table->second->FindField(minutes, &index) == S_OK && index >= 0)
                std::get<2>(values) = Number(row.Get(), index).value_or(0.0);
        }
        features.emplace(key, values);
        return values;
    };

    // The junction rows of the stops in the traversal result, by row id: the stops of the input
    // class, by their object ids.
    std::map<std::int32_t, std::size_t> stopOfJunction;
    EachInputJunction(tables.Get(), inputSources,
                      [&](IRow* row, std::int32_t oid)
                      {
                          const auto stop = routed.find(oid);
                          std::int32_t junctionId = 0;
                          if (stop != routed.end() && SUCCEEDED(row->get_OID(&junctionId)))
                              stopOfJunction[junctionId] = stop->second;
                      });

    // The streets in travel order.
    ComPtr<ITable> edges;
    Check(tables->get_ElementTable(kTraversalEdges, edges.Put()), "reading the edges");
    const std::int32_t sourceField = FieldIndex(edges.Get(), u"SourceID");
    const std::int32_t oidField = FieldIndex(edges.Get(), u"SourceOID");
    const std::int32_t fromField = FieldIndex(edges.Get(), u"FromPosition");
    const std::int32_t toField = FieldIndex(edges.Get(), u"ToPosition");
    const std::int32_t fromJunctionField = FieldIndex(edges.Get(), u"FromJunctionID");
    const std::int32_t toJunctionField = FieldIndex(edges.Get(), u"ToJunctionID");
    // A stop lies on the street of the edge that arrives at its junction (the last stop, and an
    // intermediate one) or leaves it (the first stop).
    auto nameStop = [&](IRow* row, std::int32_t junctionField, const std::string& name)
    {
        const auto junction = Number(row, junctionField);
        if (!junction)
            return;
        const auto stop = stopOfJunction.find(static_cast<std::int32_t>(*junction));
        if (stop != stopOfJunction.end() && report.stops[stop->second].street.empty())
            report.stops[stop->second].street = name;
    };
    EachRow(edges.Get(),
            [&](IRow* row)
            {
                const auto sourceId =
                    static_cast<std::int32_t>(Number(row, sourceField).value_or(0));
                const auto oid = static_cast<std::int32_t>(Number(row, oidField).value_or(0));
                const double share = std::fabs(Number(row, toField).value_or(0.0) -
                                               Number(row, fromField).value_or(0.0));
                const auto [name, meters, minutes] = feature(sourceId, oid);
                nameStop(row, toJunctionField, name);
                nameStop(row, fromJunctionField, name);
                if (report.streets.empty() || report.streets.back().name != name)
                    report.streets.push_back({name, 0.0, 0.0});
                report.streets.back().meters += share * meters;
                report.streets.back().minutes += share * minutes;
                report.meters += share * meters;
                report.minutes += share * minutes;
            });

    // The totals the solver accumulated, when the routes class has them.
    ComPtr<ITable> routes;
    if (SUCCEEDED(tables->get_ElementTable(kTraversalRoutes, routes.Put())) && routes)
    {
        std::int32_t metersField = -1, minutesField = -1;
        Bstr meters(u"Total_" + std::u16string(kLengthAttribute));
        Bstr minutes(u"Total_" + std::u16string(kTimeAttribute));
        routes->FindField(meters, &metersField);
        routes->FindField(minutes, &minutesField);
        EachRow(routes.Get(),
                [&](IRow* row)
                {
                    if (metersField >= 0)
                        report.meters = Number(row, metersField).value_or(report.meters);
                    if (minutesField >= 0)
                        report.minutes = Number(row, minutesField).value_or(report.minutes);
                });
    }
    return std::move(solved.report);
}

std::string FormatRoute(const RouteReport& report)
{
    std::ostringstream out;
    out << "stops:\n";
    for (const RouteStopReport& stop : report.stops)
    {
        // Which piece of the network: said where it is not simply the main one.
        std::string piece;
        if (!stop.mainPiece)
            piece = stop.pieceEdges == 0
                        ? ", on a one-way stretch between pieces of the network"
                        : ", on a small piece of the network (" + Edges(stop.pieceEdges) + ")";
        else if (stop.movedOffSmallPiece)
            piece = ", on the main piece of the network rather than a small piece " +
                    Meters(stop.smallPieceMeters) + " away";
        out << Printf("  %s: %.6f,%.6f (moved %s onto the network at %.6f,%.6f%s)\n",
                      stop.name.c_str(), stop.point.x, stop.point.y,
                      Meters(stop.movedMeters).c_str(), stop.located.x, stop.located.y,
                      piece.c_str());
    }
    out << Printf("total: %.0f m, %.1f min\n", report.meters, report.minutes) << "streets:\n";
    for (std::size_t i = 0; i < report.streets.size(); ++i)
    {
        const RouteStreetReport& s = report.streets[i];
        out << Printf("  %zu. %s: %.0f m, %.1f min\n", i + 1,
                      s.name.empty() ? "(unnamed)" : s.name.c_str(), s.meters, s.minutes);
    }
    return out.str();
}
} // namespace rovadel::host::osm
