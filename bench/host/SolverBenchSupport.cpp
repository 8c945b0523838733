/*
 * Reaches a route context's data through its named feature classes: stops are rows stored in and
 * deleted from "Stops", and the solved length is read from "Routes". AddStops appends the object
 * ids that DeleteStops later looks up, so a caller keeps one vector across both. These two report
 * failure as false with a message, while RouteLength answers 0 instead.
 */
#include "SolverBenchSupport.h"

#include "host/geodatabase/Tables.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/Point.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

namespace rovadel::bench
{
namespace
{
using namespace rovadel::host;

ComPtr<IFeatureClass> ClassOf(ISolverContext* context, const char16_t* name)
{
    ComPtr<IUnknown> cls;
    context->get_ClassByName(Text(name), cls.Put());
    return cls ? cls.As<IFeatureClass>() : ComPtr<IFeatureClass>();
}
} // namespace

std::string LastErrorText()
{
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and clears it, so the text has to be
    // fetched once and kept.
    if (GetErrorInfo(0, info.Put()) != S_OK || !info)
        return "no error description";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string narrow;
    // A null text gives an empty string. Each UTF-16 unit outside ASCII becomes one '?', so a
    // surrogate pair gives two.
    for (std::uint32_t i = 0; text != nullptr && i < SysStringLen(text); ++i)
        narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    SysFreeString(text);
    return narrow;
}

bool AddStops(ISolverContext* context,
              const std::vector<std::pair<double, double>>& points,
              std::vector<std::int32_t>* oids,
              std::string* error)
{
    ComPtr<IFeatureClass> stops = ClassOf(context, u"Stops");
    if (!stops)
    {
        *error = "the context has no \"Stops\"";
        return false;
    }
    for (const auto& [x, y] : points)
    {
        ComPtr<IFeature> feature;
        std::int32_t oid = 0;
        if (FAILED(stops->CreateFeature(feature.Put())) ||
            FAILED(feature->putref_Shape(NewPoint(x, y).Get())) || FAILED(feature->Store()) ||
            FAILED(feature->get_OID(&oid)))
        {
            *error = "cannot add a stop";
            // Stops stored before the failure stay in the context, and their ids are already in
            // *oids.
            return false;
        }
        oids->push_back(oid);
    }
    return true;
}

bool DeleteStops(ISolverContext* context, std::vector<std::int32_t>* oids, std::string* error)
{
    ComPtr<IFeatureClass> stops = ClassOf(context, u"Stops");
    for (std::int32_t oid : *oids)
    {
        ComPtr<IFeature> feature;
        if (!stops || stops->GetFeature(oid, feature.Put()) != S_OK || !feature ||
            FAILED(feature->Delete()))
        {
            *error = "cannot delete a stop";
            return false;
        }
    }
    // Cleared only once every delete has succeeded, which leaves the vector ready for the next
    // AddStops to append to.
    oids->clear();
    return true;
}

double RouteLength(ISolverContext* context)
{
    ComPtr<IFeatureClass> routes = ClassOf(context, u"Routes");
    ComPtr<IFeature> route;
    if (!routes || routes->GetFeature(1, route.Put()) != S_OK || !route)
        return 0.0;
    // The first name that exists decides: if its value is not a double the result is 0, and the
    // second name is not tried.
    for (const char16_t* name : {u"Total_Length", u"Total_Meters"})
    {
        std::int32_t index = -1;
        if (routes->FindField(Text(name), &index) != S_OK || index < 0)
            continue;
        VARIANT value;
        VariantInit(&value);
        route->get_Value(index, &value);
        const double length = value.vt == VT_R8 ? value.dblVal : 0.0;
        VariantClear(&value);
        return length;
    }
    return 0.0;
}
} // namespace rovadel::bench
