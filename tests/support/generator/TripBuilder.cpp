/*
 * Assembles a path, its stops and a fake directions network together, so that a trip planner can
 * read all three as one route. Element adds a network record and a path element that share an
 * index, while Stop appends to the collection the constructor already gave to the path. The
 * chained setters change only the element or stop added last, so Element or Stop has to come
 * before them.
 */
#include "support/generator/TripBuilder.h"

#include "core/CMyUnkWrap.h"
#include "route/CNetworkAttributeI.h"

#include <gtest/gtest.h>

namespace rovadel::test
{

double OleDate(int year, int month, int day, int hour, int minute, double second)
{
    double date = 0.0;
    EXPECT_TRUE(DateFromCalendar(static_cast<std::uint16_t>(year),
                                 static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day),
                                 static_cast<std::uint16_t>(hour),
                                 static_cast<std::uint16_t>(minute), 0, &date));
    // The conversion above gets zero seconds, and the seconds are added here as a part of a day,
    // which keeps fractions: 12 s adds 12 / 86400, about 0.000139.
    return date + second / 86400.0;
}

CMyDateTime TripToday() { return CMyDateTime(OleDate(2024, 5, 10, 14, 37, 12)); }

TripBuilder::TripBuilder(bool withTime, bool withUtcShift)
    : network(MakeMyUnk<FakeDirectionsNetwork>()), path(MakeMyUnk<CPathIm>()),
      stops(MakeMyUnk<CDirStopsCollIm>())
{
    // An attribute that is not added keeps the index 0xFFFFFFFF, which Element tests before it
    // writes a value.
    if (withTime)
        m_time = network->AddAttribute(u"TIME", kAttributeValueDouble);
    if (withUtcShift)
        m_utcShift = network->AddAttribute(u"UTC_SHIFT", kAttributeValueDouble);
    path->SetStops(CMyUnkPtr<CDirStopsCollI>(stops));
}

TripBuilder& TripBuilder::Element(std::uint32_t leg, double seconds)
{
    const std::uint32_t index = path->GetElementCount();
    // Ids start at 100 so that they differ from indexes: the third element has index 2 and id 102.
    m_lastIndex = network->AddRecord(EdgeRecord(100 + index));
    EXPECT_EQ(m_lastIndex, index);
    if (m_time != 0xFFFFFFFFu)
        network->SetDouble(m_lastIndex, m_time, seconds);
    if (m_utcShift != 0xFFFFFFFFu)
        network->SetDouble(m_lastIndex, m_utcShift, 0.0);
    m_lastElement = MakeMyUnk<CPathElementIm>();
    m_lastElement->SetElementID(100 + index);
    m_lastElement->SetStopIndex(leg);
    path->AddElement(CMyUnkPtr<CPathElementI>(m_lastElement));
    return *this;
}

TripBuilder& TripBuilder::StartTime(double date)
{
    m_lastElement->SetStartTime(date);
    return *this;
}

TripBuilder& TripBuilder::UtcShift(double days)
{
    m_lastElement->SetUTCShift(days);
    return *this;
}

TripBuilder& TripBuilder::ZoneShift(double days)
{
    // Writes to the network record, where UtcShift writes to the path element; needs a builder
    // made with withUtcShift.
    network->SetDouble(m_lastIndex, m_utcShift, days);
    return *this;
}

TripBuilder& TripBuilder::Stop(double service, double wait)
{
    m_lastStop = MakeMyUnk<CDirStopIm>();
    m_lastStop->SetValue(kStopValueService, &service);
    m_lastStop->SetValue(kStopValueWait, &wait);
    stops->Add(CMyUnkPtr<CDirStopI>(m_lastStop));
    return *this;
}

TripBuilder& TripBuilder::Arrival(double date)
{
    const CMyDateTime time(date);
    m_lastStop->SetArriveTime(&time);
    return *this;
}

TripBuilder& TripBuilder::Offset(double days)
{
    const CMyDateTime offset(days);
    m_lastStop->SetUTCOffset(&offset);
    return *this;
}

TripBuilder& TripBuilder::Violation(double seconds)
{
    m_lastStop->SetValue(kStopValueViolation, &seconds);
    return *this;
}

TripBuilder& TripBuilder::Window(const CMyDateTime& start, const CMyDateTime& end)
{
    m_lastStop->SetTimeWindow(&start, &end);
    return *this;
}

CMyUnkPtr<CTripPlan> TripBuilder::Plan(const SGeneratorParameters& parameters,
                                       TripPlannerClock clock)
{
    CMyUnkPtr<CTripPlan> plan;
    CTripPlanner planner(clock);
    planner.Plan(*stops, *path, *network, parameters, plan);
    return plan;
}

CMyUnkPtr<CDirStopI> TripBuilder::StopAt(std::uint32_t index) const
{
    CMyUnkPtr<CDirStopI> stop;
    // A bad index fails the test but still returns, as an ASSERT cannot be used in a function with
    // a result.
    EXPECT_TRUE(stops->GetItem(index, stop));
    return stop;
}

} // namespace rovadel::test
