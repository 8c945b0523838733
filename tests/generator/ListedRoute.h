#pragma once

// ListedRoute: a path of n edge elements over a FakeDirectionsNetwork whose attribute values the
// test lists, with the recognizers of a listed Recognition section run over it.
//
//   ListedRoute route({0, 0, 0, 1});           // four elements, the last in route part 1
//   const std::uint32_t mc = route.IntAttribute(u"MANEUVERCLASS");
//   route.net->SetInt(2, mc, 2);
//   route.Turn(2, 30.0);                       // a right turn of 30 degrees into element 2
//   FakeRecognition& recognition = ...;
//   Lines lines = route.Run(recognition);
//
// Every element's record is its element index: records 0 to n - 1 are the path's own, so
// junction records added later get the indices n, n + 1, ...

#include "core/CIdentifiersCache.h"
#include "core/CMyUnkWrap.h"
#include "generator/CRuleEvaluatorFactory.h"
#include "generator/Recognizers.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/config/ListedNamesSetup.h"
#include "support/generator/RecognitionFakes.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PlanarCalculator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rovadel::test
{
struct SListedElement
{
    std::uint32_t part = 0;
    double fromFraction = 0.0;
    double toFraction = 1.0;
};

class ListedRoute
{
  public:
    // One element per entry, in route part parts[i], covering its whole edge.
    explicit ListedRoute(const std::vector<std::uint32_t>& parts) : ListedRoute(ElementsOf(parts))
    {
    }
    explicit ListedRoute(const std::vector<SListedElement>& elements)
        : n(static_cast<std::uint32_t>(elements.size()))
    {
        path = MakeMyUnk<CPathIm>();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            net->AddRecord(
                EdgeRecord(100 + i, 1, elements[i].fromFraction, elements[i].toFraction));
            CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
            element->Record() =
                EdgeRecord(100 + i, 1, elements[i].fromFraction, elements[i].toFraction);
            element->SetElementID(100 + i);
            element->SetStopIndex(elements[i].part);
            path->AddElement(element);
        }
        net->SetTables(MakePlanarCalculator());
        turnAngle = IntAttribute(u"TURNANGLE");
        shape = net->AddAttribute(u"SHAPE", kAttributeValueShape);
        fromAzimuth = DoubleAttribute(u"FROMAZIMUTH", 0.0);
        toAzimuth = DoubleAttribute(u"TOAZIMUTH", 180.0);
        length = DoubleAttribute(u"LENGTH", 0.1);
    }

    // An attribute with the value fill on every element.
    std::uint32_t IntAttribute(const char16_t* name, std::int32_t fill = 0)
    {
        const std::uint32_t a = net->AddAttribute(name, kAttributeValueInteger);
        for (std::uint32_t i = 0; i < n; ++i)
            net->SetInt(i, a, fill);
        return a;
    }
    std::uint32_t DoubleAttribute(const char16_t* name, double fill)
    {
        const std::uint32_t a = net->AddAttribute(name, kAttributeValueDouble);
        for (std::uint32_t i = 0; i < n; ++i)
            net->SetDouble(i, a, fill);
        return a;
    }
    std::uint32_t TextAttribute(const char16_t* name, const std::u16string& fill = u"")
    {
        const std::uint32_t a = net->AddAttribute(name, kAttributeValueText);
        for (std::uint32_t i = 0; i < n; ++i)
            net->SetString(i, a, fill);
        return a;
    }

    // The turn into element j (0 straight on, 90 right): with every TOAZIMUTH 180, the turn
    // from any element a into j is FROMAZIMUTH (j).
    void Turn(std::uint32_t j, double angle) { net->SetDouble(j, fromAzimuth, angle); }

    // The shape of element i through points (x, y), with a height per point when heights is not
    // empty.
    void Shape(std::uint32_t i,
               const std::vector<SPointF64>& points,
               const std::vector<double>& heights = {})
    {
        net->SetShape(i, shape, Polyline(points, heights));
    }

    // Builds the collection of recognition over this network (road names of the family "NAME")
    // and runs it over the path: the results one line each.
    std::vector<std::string> Run(const CMyUnkPtr<FakeRecognition>& recognition,
                                 const CMyUnkPtr<CFactsAccessI>& facts = nullptr)
    {
        CMyUnkPtr<CPathRecognizerI> collection;
        const CMyUnkPtr<CNamesSetupI> names =
            MakeMyUnk<ListedNamesSetup>(std::vector<std::u16string>{u"NAME"});
        BuildRecognizerColl(net, names, facts, AsRecognition(recognition), recognizerIds, originIds,
                            CreateRuleEvaluatorFactory(net, names), collection);
        CMyUnkPtr<CRecognitionResultCollI> results;
        collection->Recognize(path, nullptr, results, 1);
        return results ? DescribeResults(*results) : std::vector<std::string>{};
    }

    CMyUnkPtr<FakeDirectionsNetwork> net = MakeMyUnk<FakeDirectionsNetwork>();
    CMyUnkPtr<CPathIm> path;
    std::uint32_t n;
    std::uint32_t turnAngle = 0;
    std::uint32_t shape = 0;
    std::uint32_t fromAzimuth = 0;
    std::uint32_t toAzimuth = 0;
    std::uint32_t length = 0;
    CMyUnkPtr<CIdentifiersCache> recognizerIds = MakeMyUnk<CIdentifiersCache>();
    CMyUnkPtr<CIdentifiersCache> originIds = MakeMyUnk<CIdentifiersCache>();

  private:
    static std::vector<SListedElement> ElementsOf(const std::vector<std::uint32_t>& parts)
    {
        std::vector<SListedElement> elements;
        for (const std::uint32_t part : parts)
            elements.push_back({part, 0.0, 1.0});
        return elements;
    }
};
} // namespace rovadel::test
