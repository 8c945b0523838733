#pragma once

// Helpers of the compact result-object tests: a West Oakland street given heights, compact
// directions built from their fields, what they hold, what a stream or XML form of a document
// version keeps of them, and their comparison.

#include "ResultObjects.h"
#include "com/CompressedGeometry.h"
#include "com/IRVCompactStreetDirection.h"
#include "com/IRVCompactStreetDirections.h"
#include "com/NameTables.h"
#include "host/ObjectArray.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/GeometryFactory.h"
#include "host/geometry/PointCollection.h"
#include "support/network/SampleStreets.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace comtest
{
// The first street of the West Oakland sample with at least four vertices, made Z-aware with
// heights rising by 0.75 m from 4.25 m, in EPSG:32610. Read once per process.
inline ComPtr<rovadel::host::IGeometry> WestOaklandEdgeWithHeights()
{
    static const std::vector<rovadel::host::Vertex> vertices = []
    {
        const rovadel::test::SampleStreets sample = rovadel::test::ReadSampleStreets(
            ROVADEL_WEST_OAKLAND, "/vsimem/compact-directions/west-oakland.gpkg");
        for (const ComPtr<rovadel::host::IGeometry>& shape : sample.shapes)
        {
            auto points = shape.As<rovadel::host::IVertexAccess>();
            std::int32_t count = 0;
            if (!points || points->get_PointCount(&count) != S_OK || count < 4)
                continue;
            std::vector<rovadel::host::WKSPoint> xy(static_cast<std::size_t>(count));
            EXPECT_EQ(points->QueryWKSPoints(0, count, xy.data()), S_OK);
            std::vector<rovadel::host::Vertex> line;
            for (std::size_t i = 0; i < xy.size(); ++i)
                line.push_back({xy[i].X, xy[i].Y, 4.25 + 0.75 * static_cast<double>(i)});
            return line;
        }
        ADD_FAILURE() << "no street of four vertices";
        return std::vector<rovadel::host::Vertex>{};
    }();
    ComPtr<rovadel::host::IGeometry> line;
    EXPECT_EQ(rovadel::host::BuildGeometry(rovadel::host::kGeometryPolyline, {vertices}, true,
                                           false, WestOaklandReference().Get(), line.Put()),
              S_OK);
    return line;
}

// What a compact direction holds, to build one and to compare two.
struct CompactFields
{
    double length = 0.0;
    double time = 0.0;
    double eta = 0.0;
    std::u16string text;
    std::u16string compressedGeometry;
    std::int32_t maneuverType = 0;
    double turnAngle = 0.0;
    double departBearing = 0.0;
    double generalBearing = 0.0;
    bool hasEvents = false;
    std::vector<EventFields> events;
    std::vector<std::pair<std::u16string, std::int32_t>> strings;
    bool hasUtcOffset = false;
    double utcOffset = 0.0;
};

// A new compact direction (through the class registry) holding fields, as its write face; its
// compressed text set as it stands.
inline ComPtr<IRVCompactStreetDirectionImpl3> NewCompactDirection(const CompactFields& fields)
{
    auto direction =
        Create<IRVCompactStreetDirectionImpl3>(rovadel::com::CLSID_RVCompactStreetDirection);
    using rovadel::com::BstrOwner;
    EXPECT_EQ(direction->put_Length(fields.length), S_OK);
    EXPECT_EQ(direction->put_Time(fields.time), S_OK);
    EXPECT_EQ(direction->put_ETA(fields.eta), S_OK);
    EXPECT_EQ(direction->put_Text(BstrOwner(fields.text)), S_OK);
    EXPECT_EQ(direction->put_CompressedGeometry(BstrOwner(fields.compressedGeometry)), S_OK);
    EXPECT_EQ(direction->put_ManeuverType(fields.maneuverType), S_OK);
    EXPECT_EQ(direction->put_TurnAngle(fields.turnAngle), S_OK);
    EXPECT_EQ(direction->put_DepartBearing(fields.departBearing), S_OK);
    EXPECT_EQ(direction->put_GeneralBearing(fields.generalBearing), S_OK);
    if (fields.hasEvents)
    {
        EXPECT_EQ(direction->putref_Events(NewEventList(fields.events).Get()), S_OK);
    }
    for (const auto& [text, type] : fields.strings)
        EXPECT_EQ(direction->AddString(BstrOwner(text), type), S_OK);
    if (fields.hasUtcOffset)
    {
        EXPECT_EQ(direction->put_UTCOffset(fields.utcOffset), S_OK);
    }
    return direction;
}

// What a compact direction holds (read through its read and write faces).
inline CompactFields CompactFieldsOf(IUnknown* object)
{
    CompactFields fields;
    ComPtr<IRVCompactStreetDirection2> direction;
    ComPtr<IRVCompactStreetDirectionImpl3> impl;
    EXPECT_EQ(QueryInterfaceAs(object, direction.Put()), S_OK);
    EXPECT_EQ(QueryInterfaceAs(object, impl.Put()), S_OK);
    if (!direction || !impl)
        return fields;
    EXPECT_EQ(direction->get_Length(&fields.length), S_OK);
    EXPECT_EQ(direction->get_Time(&fields.time), S_OK);
    EXPECT_EQ(direction->get_ETA(&fields.eta), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(direction->get_Text(&text), S_OK);
    fields.text = rovadel::test::TakeText(text);
    EXPECT_EQ(direction->get_CompressedGeometry(&text), S_OK);
    fields.compressedGeometry = rovadel::test::TakeText(text);
    EXPECT_EQ(direction->get_ManeuverType(&fields.maneuverType), S_OK);
    EXPECT_EQ(direction->get_TurnAngle(&fields.turnAngle), S_OK);
    EXPECT_EQ(direction->get_DepartBearing(&fields.departBearing), S_OK);
    EXPECT_EQ(direction->get_GeneralBearing(&fields.generalBearing), S_OK);
    ComPtr<rovadel::host::IObjectArray> events;
    EXPECT_EQ(direction->get_Events(events.Put()), S_OK);
    if (events)
    {
        fields.hasEvents = true;
        fields.events = EventFieldsOf(events.Get());
    }
    fields.strings = TypedStringsOf(direction.Get());
    fields.hasUtcOffset = impl->get_UTCOffset(&fields.utcOffset) == S_OK;
    return fields;
}

inline void ExpectEqual(const CompactFields& a, const CompactFields& b)
{
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.eta, b.eta);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.compressedGeometry, b.compressedGeometry);
    EXPECT_EQ(a.maneuverType, b.maneuverType);
    EXPECT_EQ(a.turnAngle, b.turnAngle);
    EXPECT_EQ(a.departBearing, b.departBearing);
    EXPECT_EQ(a.generalBearing, b.generalBearing);
    EXPECT_EQ(a.hasEvents, b.hasEvents);
    ExpectEqual(a.events, b.events);
    EXPECT_EQ(a.strings, b.strings);
    EXPECT_EQ(a.hasUtcOffset, b.hasUtcOffset);
    EXPECT_EQ(a.utcOffset, b.utcOffset);
}

// The XY form of a compressed text that has one.
inline std::u16string XYFormOf(const std::u16string& text)
{
    BSTR xy = nullptr;
    EXPECT_EQ(rovadel::com::MakeXYCompressedGeometry(rovadel::com::BstrOwner(text), &xy), S_OK);
    return rovadel::test::TakeText(xy);
}

// What a compact direction holding fields keeps when written at document version `version` into a
// stream (inXml false) or into XML of that namespace version (inXml true) and read into a new one:
// nothing in a stream before version 3; at version 3 the length, time, texts, arrival and maneuver
// type with the compressed text in its XY form; from 4 also the angles, events and typed texts
// (a stream's count of 0 reads back as no list, XML's empty "Events" as an empty one); the UTC
// offsets (its own and its events') from 9. The maneuver type is written as the version knows it.
inline CompactFields CompactCarriedAt(CompactFields fields, std::int32_t version, bool inXml)
{
    const CompactFields fresh;
    if (!inXml && version < 3)
        return fresh;
    fields.maneuverType = rovadel::com::ManeuverTypeForVersion(version, fields.maneuverType);
    if (version < 4)
    {
        fields.compressedGeometry = XYFormOf(fields.compressedGeometry);
        fields.turnAngle = fresh.turnAngle;
        fields.departBearing = fresh.departBearing;
        fields.generalBearing = fresh.generalBearing;
        fields.hasEvents = fresh.hasEvents;
        fields.events.clear();
        fields.strings.clear();
        fields.hasUtcOffset = fresh.hasUtcOffset;
        fields.utcOffset = fresh.utcOffset;
        return fields;
    }
    fields.hasEvents = inXml || !fields.events.empty();
    if (version < 9)
    {
        fields.hasUtcOffset = fresh.hasUtcOffset;
        fields.utcOffset = fresh.utcOffset;
        DropUtcOffsets(fields.events);
    }
    return fields;
}

// What a summary holds, to build one and to compare two. Its envelope is in EPSG:32610.
struct SummaryFields
{
    double totalLength = 0.0;
    double totalTime = 0.0;
    double totalDriveTime = 0.0;
    bool hasEnvelope = false;
    std::array<double, 4> envelope{}; // xmin, ymin, xmax, ymax
};

// A new summary (through the class registry) holding fields, as its write face.
inline ComPtr<IRVCompactStreetDirectionSummaryImpl> NewSummary(const SummaryFields& fields)
{
    auto summary = Create<IRVCompactStreetDirectionSummaryImpl>(
        rovadel::com::CLSID_RVCompactStreetDirectionSummary);
    EXPECT_EQ(summary->put_TotalLength(fields.totalLength), S_OK);
    EXPECT_EQ(summary->put_TotalTime(fields.totalTime), S_OK);
    EXPECT_EQ(summary->put_TotalDriveTime(fields.totalDriveTime), S_OK);
    if (fields.hasEnvelope)
    {
        const auto& [xmin, ymin, xmax, ymax] = fields.envelope;
        EXPECT_EQ(summary->putref_Envelope(WestOaklandEnvelope(xmin, ymin, xmax, ymax).Get()),
                  S_OK);
    }
    return summary;
}

// What a summary holds (read through its read face).
inline SummaryFields SummaryFieldsOf(IUnknown* object)
{
    SummaryFields fields;
    ComPtr<IRVCompactStreetDirectionSummary> summary;
    EXPECT_EQ(QueryInterfaceAs(object, summary.Put()), S_OK);
    if (!summary)
        return fields;
    EXPECT_EQ(summary->get_TotalLength(&fields.totalLength), S_OK);
    EXPECT_EQ(summary->get_TotalTime(&fields.totalTime), S_OK);
    EXPECT_EQ(summary->get_TotalDriveTime(&fields.totalDriveTime), S_OK);
    ComPtr<rovadel::host::IEnvelope> envelope;
    EXPECT_EQ(summary->get_Envelope(envelope.Put()), S_OK);
    if (envelope)
    {
        fields.hasEnvelope = true;
        auto& [xmin, ymin, xmax, ymax] = fields.envelope;
        EXPECT_EQ(envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
        EXPECT_TRUE(InWestOakland(envelope.Get())) << "the envelope keeps its spatial reference";
    }
    return fields;
}

inline void ExpectEqual(const SummaryFields& a, const SummaryFields& b)
{
    EXPECT_EQ(a.totalLength, b.totalLength);
    EXPECT_EQ(a.totalTime, b.totalTime);
    EXPECT_EQ(a.totalDriveTime, b.totalDriveTime);
    EXPECT_EQ(a.hasEnvelope, b.hasEnvelope);
    EXPECT_EQ(a.envelope, b.envelope);
}
} // namespace comtest
