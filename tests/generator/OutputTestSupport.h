#pragma once

// What the output builder's tests share: a path of edges along drawn polylines on a listed
// directions network (coordinates in miles, measured in the plane), route items with values and
// recognition data, and a style whose Formatting groups name strings of a stand-in language.

#include "core/CIdentifiersCache.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CMyUnkWrap.h"
#include "core/CVoidHndlVImp.h"
#include "generator/RecognitionData.h"
#include "generator/RouteItems.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngStringI.h"
#include "language/CLngTextGenFactoryI.h"
#include "language/CLngTextI.h"
#include "language/CLngTokenFactoryContext.h"
#include "language/CStringGenerationDataI.h"
#include "output/CDirOutput.h"
#include "platform/win/Crt.h"
#include "route/CDirShapeIm.h"
#include "route/CDistanceCalculatorI.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "support/language/FakeFormattingConfig.h"
#include "support/language/FakeLanguageConfig.h"
#include "support/route/FakeDirectionsNetwork.h"
#include "support/route/PathBuilder.h"
#include "support/route/PlanarCalculator.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace output_test
{

// One edge of a LineNetwork: its polyline, stop leg and values.
struct Line
{
    std::vector<SPointF64> points;
    std::uint32_t leg = 0;
    std::u16string name = u"Main Street";
    double seconds = 60.0;
    bool hasShape = true;
};

// A path of edges along lines, on a listed network whose LENGTH is each line's planar length in
// miles, TIME its seconds, NAME its name and SHAPE its polyline.
struct LineNetwork
{
    explicit LineNetwork(const std::vector<Line>& lines, bool withTime = true)
    {
        std::vector<SNetworkElement> records;
        for (std::uint32_t i = 0; i < lines.size(); ++i)
            records.push_back(rovadel::test::EdgeRecord(100 + i));
        path = rovadel::test::PathOfRecords(records);
        network->SetRoute(CMyUnkPtr<CPathI>(path));
        length = network->AddAttribute(u"LENGTH", kAttributeValueDouble);
        name = network->AddAttribute(u"NAME", kAttributeValueText);
        if (withTime)
            time = network->AddAttribute(u"TIME", kAttributeValueDouble);
        shape = network->AddAttribute(u"SHAPE", kAttributeValueShape);
        network->SetTables(CMyUnkPtr<CDistanceCalculatorI>(MakePlanarCalculator()));
        for (std::uint32_t i = 0; i < lines.size(); ++i)
        {
            const Line& line = lines[i];
            double miles = 0.0;
            for (std::size_t k = 1; k < line.points.size(); ++k)
                miles += std::hypot(line.points[k].x - line.points[k - 1].x,
                                    line.points[k].y - line.points[k - 1].y);
            network->SetDouble(i, length, miles);
            network->SetString(i, name, line.name);
            if (withTime)
                network->SetDouble(i, time, line.seconds);
            network->SetShape(i, shape,
                              line.hasShape ? Polyline(line.points) : CMyUnkPtr<CDirShapeI>());
            CMyUnkPtr<CPathElementI> element;
            path->GetElement(i, element);
            static_cast<CPathElementIm*>(element.Get())->SetStopIndex(line.leg);
        }
    }

    std::uint32_t AddIntAttribute(const char16_t* attribute)
    {
        return network->AddAttribute(attribute, kAttributeValueInteger);
    }

    CMyUnkPtr<rovadel::test::FakeDirectionsNetwork> network =
        MakeMyUnk<rovadel::test::FakeDirectionsNetwork>();
    CMyUnkPtr<CPathIm> path;
    std::uint32_t length = 0;
    std::uint32_t name = 0;
    std::uint32_t time = 0;
    std::uint32_t shape = 0;
};

// The hand-back slot of an item's generated texts.
class GenerationData : public CStringGenerationDataI
{
  public:
    bool GetValue(std::uint32_t& value) override
    {
        value = m_value;
        return m_set;
    }
    void SetValue(std::uint32_t value) override
    {
        m_value = value;
        m_set = true;
    }

  private:
    std::uint32_t m_value = 0;
    bool m_set = false;
};

// A route item with named values and recognition data that a test fills.
struct Item
{
    Item(std::uint32_t kind,
         SPathPosition position,
         std::uint32_t code,
         std::uint32_t stopIndex = 0)
        : item(MakeMyUnk<CRouteItemImpl>(kind, position, code, stopIndex))
    {
    }

    Item& UInt(const char16_t* name, std::uint32_t value)
    {
        Values().SetUInt32(name, value);
        return *this;
    }
    template <class T> Item& Object(const char16_t* name, const CMyUnkPtr<T>& object)
    {
        CVoidHndlVImp handle(object, false);
        Values().SetObject(name, &handle);
        return *this;
    }
    // The value texts hand back, as the items evaluator stores it.
    Item& Generated(std::uint32_t value)
    {
        CMyUnkPtr<CStringGenerationDataI> generated(MakeMyUnk<GenerationData>());
        generated->SetValue(value);
        return Object(u"GenerateData", generated);
    }
    Item& Data(std::uint32_t id, double value)
    {
        if (!resultData)
        {
            resultData = MakeMyUnk<CRecognitionData>();
            item->SetResultData(CMyUnkPtr<CRecognitionDataI>(resultData));
        }
        resultData->SetDouble(id, value);
        return *this;
    }
    Item& Text(const CMyUnkPtr<CLngStringGeneratorI>& generator, std::uint32_t role)
    {
        item->SetTextGenerator(generator, role);
        return *this;
    }

    CMyURLStrExImpl& Values()
    {
        if (!values)
        {
            values = MakeMyUnk<CMyURLStrExImpl>();
            item->SetValues(CMyUnkPtr<CMyStrURLIEx>(values));
        }
        return *values;
    }

    CMyUnkPtr<CRouteItemImpl> item;
    CMyUnkPtr<CMyURLStrExImpl> values;
    CMyUnkPtr<CRecognitionData> resultData;
};

// A style with a road-name setup ("NAME") and a Formatting section, a stand-in language and the
// token factory over them and a network.
struct TextWorld
{
    CMyUnkPtr<rovadel::test::FakeLanguage> language = MakeMyUnk<rovadel::test::FakeLanguage>();
    CMyUnkPtr<rovadel::test::FakeStyle> style = MakeMyUnk<rovadel::test::FakeStyle>();
    CMyUnkPtr<rovadel::test::FakeFormatting> formatting =
        MakeMyUnk<rovadel::test::FakeFormatting>();
    CMyUnkPtr<CIdentifiersCache> identifiers = MakeMyUnk<CIdentifiersCache>();

    TextWorld() { style->SetFormatting(CMyUnkPtr<CDirConfigFormattingI>(formatting)); }

    // A string "{id}" of the language, named by key in group.
    TextWorld& Resource(std::uint32_t group, std::uint32_t key, const std::u16string& text)
    {
        const std::u16string id = u"g" + std::u16string(1, char16_t(u'0' + group)) + u"k" +
                                  std::u16string(1, char16_t(u'a' + key));
        formatting->AddGroup(group).SetResource(key, id);
        language->SetString(id, text);
        return *this;
    }

    CMyUnkPtr<CLngTextGenFactoryI> Factory(const CMyUnkPtr<CDirectionsNetworkI>& network) const
    {
        CLngTokenFactoryContext context;
        context.resources = language;
        context.network = network;
        context.style = style;
        context.identifiers = identifiers;
        CMyUnkPtr<CLngTextGenFactoryI> factory;
        CreateTokenFactory(context, factory);
        return factory;
    }
};

// The strings of a text with their tags.
inline std::vector<std::pair<std::string, std::uint32_t>> Strings(const CMyUnkPtr<CLngTextI>& text)
{
    std::vector<std::pair<std::string, std::uint32_t>> strings;
    if (!text)
        return strings;
    for (std::uint32_t i = 0; i < text->GetCount(); ++i)
    {
        CMyUnkPtr<CLngStringI> string;
        std::uint32_t tag = 0;
        text->GetString(i, string);
        text->GetTag(i, tag);
        strings.emplace_back(rovadel::crt::Utf16ToUtf8(string->GetText()), tag);
    }
    return strings;
}

} // namespace output_test
