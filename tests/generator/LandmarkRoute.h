#pragma once

// A route for landmark tests: edges whose shapes a test lists (coordinates in miles, measured by a
// planar calculator), on the fake directions network with "SHAPE" and an integer "LEVEL", every
// edge of network source 1; items over it; and the source data of a fake landmark table.

#include "core/CMyUnkPtr.h"
#include "core/CMyUnkWrap.h"
#include "core/CStringCache.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/RouteItems.h"
#include "landmarks/CLandmarkBrowser.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/ShapeCutting.h"
#include "support/generator/LandmarkFakes.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"
#include "support/route/PlanarCalculator.h"

#include <cstdint>
#include <vector>

namespace rovadel::test
{
inline constexpr std::uint32_t kLandmarkRouteSource = 1;

struct LandmarkRoute
{
    // One edge per shape (an empty list: the edge has no shape); stop legs as given (0 for all
    // when empty); each edge ends at the end of its network edge unless toFractions says where.
    explicit LandmarkRoute(const std::vector<std::vector<SPointF64>>& shapes,
                           const std::vector<std::uint32_t>& stops = {},
                           const std::vector<double>& toFractions = {})
    {
        shape = net->AddAttribute(u"SHAPE", kAttributeValueShape);
        level = net->AddAttribute(u"LEVEL", kAttributeValueInteger);
        std::vector<SNetworkElement> records;
        for (std::uint32_t i = 0; i < shapes.size(); ++i)
        {
            SNetworkElement record =
                EdgeRecord(100 + i, 1, 0.0, i < toFractions.size() ? toFractions[i] : 1.0);
            record.sourceId = kLandmarkRouteSource;
            records.push_back(record);
        }
        path = PathOfRecords(records);
        for (std::uint32_t i = 0; i < shapes.size(); ++i)
        {
            CMyUnkPtr<CPathElementI> element;
            path->GetElement(i, element);
            auto* edit = static_cast<CPathElementIm*>(element.Get());
            edit->SetStopIndex(i < stops.size() ? stops[i] : 0);
        }
        net->SetRoute(CMyUnkPtr<CPathI>(path));
        for (std::uint32_t i = 0; i < shapes.size(); ++i)
        {
            net->SetShape(i, shape,
                          shapes[i].empty() ? CMyUnkPtr<CDirShapeI>() : LandmarkShape(shapes[i]));
            net->SetInt(i, level, 0);
        }
        net->SetTables(CMyUnkPtr<CDistanceCalculatorI>(calculator));
        buffer.calculator = CMyUnkPtr<CDistanceCalculatorI>(calculator);
    }
    ~LandmarkRoute() { FreePolylineBuffer(buffer); }

    // The data of a table source over table within distance miles (no prefilter, no levels).
    SLandmarkSourceData Source(const CMyUnkPtr<FakeLandmarkTable>& table, double distance) const
    {
        SLandmarkSourceData data;
        data.searchDistance = distance;
        data.networkSourceId = kLandmarkRouteSource;
        data.network = CMyUnkPtr<CDirectionsNetworkI>(net);
        data.table = CMyUnkPtr<CTableI>(table);
        data.stringCache = strings;
        data.distanceCalculator = CMyUnkPtr<CDistanceCalculatorI>(calculator);
        data.shapeAttribute = shape;
        data.shapeField = 0;
        data.nameField = 1;
        return data;
    }

    SLandmarkStretchContext Stretch() { return SLandmarkStretchContext{net.Get(), shape, &buffer}; }

    // Appends an item with the recognizer category in its result data; a negative category gives
    // it no result data.
    void AddItem(std::uint32_t kind, SPathPosition position, std::int32_t category = 1)
    {
        CMyUnkPtr<CRouteItemImpl> item = MakeMyUnk<CRouteItemImpl>(kind, position, 3, 0);
        if (category >= 0)
        {
            CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
            data->SetDouble(kRecAttrCategory, category);
            item->SetResultData(CMyUnkPtr<CRecognitionDataI>(data));
        }
        items->Items().Add(CMyUnkPtr<CRouteItemI>(item));
    }

    CMyUnkPtr<FakeDirectionsNetwork> net = MakeMyUnk<FakeDirectionsNetwork>();
    CMyUnkPtr<PlanarCalculator> calculator = MakePlanarCalculator();
    CMyUnkPtr<CStringCache> strings = MakeMyUnk<CStringCache>();
    CMyUnkPtr<CItemsCollectionImpl> items = MakeMyUnk<CItemsCollectionImpl>();
    CMyUnkPtr<CPathIm> path;
    SPolylineBuffer buffer;
    std::uint32_t shape = 0;
    std::uint32_t level = 0;
};
} // namespace rovadel::test
