/*
 * Checks a stop and the stop collection by setting values and reading them back, with fresh
 * objects made by MakeMyUnk in each test so that no state carries over. A new stop answers fixed
 * defaults, or false where it has nothing to give. The new-stop checks preset the out records
 * first, so a refused read that still wrote to them would show. Later tests cover computed values,
 * null times and refused indexes.
 */
#include "core/CMyUnkWrap.h"
#include "generator/CDirStopIm.h"

#include <gtest/gtest.h>

namespace
{

TEST(Stops, NewStopAnswers)
{
    // Each getter of a new stop, with out records preset to values it must leave alone.
    struct Case
    {
        const char* getter;
        bool (*answers)(CDirStopI& stop);
    };
    // One stop serves the whole table, so these getters must not change it, or a case could spoil
    // the ones after it. The lambdas capture nothing and therefore convert to plain function
    // pointers.
    const Case cases[] = {
        {"GetObjectId", [](CDirStopI& s) { return s.GetObjectId() == 0xFFFFFFFFu; }},
        {"GetInputClassId", [](CDirStopI& s) { return s.GetInputClassId() == 0xFFFFFFFFu; }},
        {"GetName", [](CDirStopI& s) { return s.GetName() != nullptr && s.GetName()[0] == 0; }},
        {"GetValue",
         [](CDirStopI& s)
         {
             for (std::uint32_t kind = 0; kind <= 4; ++kind)
                 if (s.GetValue(kind) != 0.0)
                     return false;
             return true;
         }},
        {"GetArriveTime",
         [](CDirStopI& s)
         {
             CMyDateTime time(3.0);
             return !s.GetArriveTime(time) && time.date == 3.0;
         }},
        {"GetTimeWindow",
         [](CDirStopI& s)
         {
             CMyDateTime start(3.0);
             CMyDateTime end(4.0);
             return !s.GetTimeWindow(start, end) && start.date == 3.0 && end.date == 4.0;
         }},
        {"GetExtraLength", [](CDirStopI& s) { return s.GetExtraLength() == 0.0; }},
        {"GetLocation",
         [](CDirStopI& s)
         {
             SPointF64 point{8, 9};
             return !s.GetLocation(point) && point.x == 8.0 && point.y == 9.0;
         }},
        {"GetCurbApproach", [](CDirStopI& s) { return s.GetCurbApproach() == 0u; }},
        {"GetTimeZoneIndex",
         [](CDirStopI& s)
         {
             // The return value tells whether an index is set and the out value carries the index.
             // The 77 must survive, since a written zero would look like a real index.
             std::uint32_t zone = 77;
             return s.GetTimeZoneIndex(zone) == 0u && zone == 77u;
         }},
    };
    const CMyUnkPtr<CDirStopI> stop = MakeMyUnk<CDirStopIm>();
    for (const Case& c : cases)
        EXPECT_TRUE(c.answers(*stop)) << c.getter;
}

TEST(Stops, NewStopClaimsNoUtcOffset)
{
    const CMyUnkPtr<CDirStopI> stop = MakeMyUnk<CDirStopIm>();
    CMyDateTime offset(2.0);
    EXPECT_FALSE(stop->GetUTCOffset(offset));
    EXPECT_EQ(offset.date, 2.0);

    // Zero is a set offset and differs from having none, so presence cannot be judged by the
    // value. After this call the getter returns true and replaces the preset 2.0 with 0.0.
    const CMyDateTime utc(0.0);
    stop->SetUTCOffset(&utc);
    EXPECT_TRUE(stop->GetUTCOffset(offset));
    EXPECT_EQ(offset.date, 0.0);
}

TEST(Stops, StayIsServicePlusWait)
{
    const CMyUnkPtr<CDirStopI> stop = MakeMyUnk<CDirStopIm>();
    const double service = 300.0;
    const double wait = 120.0;
    const double ignored = 5000.0;
    // The stay is worked out on reading: 300 + 0 while no wait is set, then 300 + 120 = 420.
    stop->SetValue(kStopValueService, &service);
    EXPECT_EQ(stop->GetValue(kStopValueStay), 300.0);
    stop->SetValue(kStopValueWait, &wait);
    stop->SetValue(kStopValueStay, &ignored);
    EXPECT_EQ(stop->GetValue(kStopValueStay), 420.0) << "a stored stay is never read";

    const double again = 60.0;
    stop->SetValue(kStopValueService, &again);
    EXPECT_EQ(stop->GetValue(kStopValueService), 60.0);
    // Keys whose buckets collide ((key >> 4) % 17) stay apart.
    const double far = 1.5;
    // 17 << 4 is 272; 272 >> 4 gives 17 and 17 % 17 is 0, the bucket that keys 0 to 15 fall into
    // as well.
    stop->SetValue(17 << 4, &far);
    EXPECT_EQ(stop->GetValue(17 << 4), 1.5);
    EXPECT_EQ(stop->GetValue(kStopValueService), 60.0);
}

TEST(Stops, TimesKeepTheirStates)
{
    const CMyUnkPtr<CDirStopI> stop = MakeMyUnk<CDirStopIm>();
    const CMyDateTime arrival(45000.25);
    stop->SetArriveTime(&arrival);
    CMyDateTime read;
    EXPECT_TRUE(stop->GetArriveTime(read));
    EXPECT_EQ(read.date, 45000.25);
    // This time has a date but a null status. For the arrival the status decides presence, while
    // the window below hands the same value back, status and date included.
    const CMyDateTime unset(45000.5, CMyDateTime::null);
    stop->SetArriveTime(&unset);
    EXPECT_FALSE(stop->GetArriveTime(read));

    stop->SetTimeWindow(&unset, &unset);
    CMyDateTime start;
    CMyDateTime end;
    ASSERT_TRUE(stop->GetTimeWindow(start, end)) << "a window is present whatever its states";
    EXPECT_EQ(start.status, CMyDateTime::null);
    EXPECT_EQ(end.date, 45000.5);
}

TEST(Stops, PresenceFlagsAndIdentity)
{
    const CMyUnkPtr<CDirStopI> stop = MakeMyUnk<CDirStopIm>();
    stop->SetObjectId(12);
    stop->SetInputClassId(3);
    stop->SetName(u"Depot");
    const SPointF64 where{10.5, -3};
    stop->SetLocation(&where);
    stop->SetCurbApproach(2);
    // Index zero counts as set: the getter returns 1 and overwrites the preset 9 with 0.
    stop->SetTimeZoneIndex(0);
    const double extra = 0.25;
    stop->SetExtraLength(&extra);

    EXPECT_EQ(stop->GetObjectId(), 12u);
    EXPECT_EQ(stop->GetInputClassId(), 3u);
    EXPECT_EQ(std::u16string(stop->GetName()), u"Depot");
    SPointF64 point;
    EXPECT_TRUE(stop->GetLocation(point));
    EXPECT_EQ(point.x, 10.5);
    EXPECT_EQ(stop->GetCurbApproach(), 2u);
    std::uint32_t zone = 9;
    EXPECT_EQ(stop->GetTimeZoneIndex(zone), 1u);
    EXPECT_EQ(zone, 0u);
    EXPECT_EQ(stop->GetExtraLength(), 0.25);
    stop->SetName(u"");
    EXPECT_EQ(stop->GetName()[0], u'\0');
}

TEST(Stops, CollectionAnswersOnlyItsStops)
{
    CMyUnkPtr<CDirStopsCollIm> stops = MakeMyUnk<CDirStopsCollIm>();
    const CMyUnkPtr<CDirStopI> first = MakeMyUnk<CDirStopIm>();
    stops->Add(first);
    stops->Add(MakeMyUnk<CDirStopIm>());
    EXPECT_EQ(stops->GetCount(), 2u);

    CMyUnkPtr<CDirStopI> stop;
    EXPECT_TRUE(stops->GetItem(0, stop));
    EXPECT_EQ(stop.Get(), first.Get());
    // With two stops, index 2 is the first one refused. 0xFFFFFFFF would pass as -1 in a signed
    // comparison with the count.
    EXPECT_FALSE(stops->GetItem(2, stop));
    EXPECT_FALSE(stops->GetItem(0xFFFFFFFFu, stop));
    EXPECT_EQ(stop.Get(), first.Get()) << "a refused index leaves the caller's pair";
}

} // namespace
