#pragma once

// The string tags of direction texts: what kind of string each entry of an item's, event's or
// summary's text is. The agents and the engine turn them into the public string types.

#include <cstdint>

inline constexpr std::uint32_t kStringTagGeneral = 0;       // the instruction of an ordinary item
inline constexpr std::uint32_t kStringTagDepart = 1;        // the instruction of a departure item
inline constexpr std::uint32_t kStringTagArrive = 2;        // the instruction of an arrival item
inline constexpr std::uint32_t kStringTagLength = 3;        // a length
inline constexpr std::uint32_t kStringTagTime = 4;          // a time (duration)
inline constexpr std::uint32_t kStringTagSummary = 5;       // a summary or general line
inline constexpr std::uint32_t kStringTagSchedule = 6;      // the text of a schedule item
inline constexpr std::uint32_t kStringTagTimeWindow = 7;    // a stop's time window
inline constexpr std::uint32_t kStringTagViolationTime = 8; // a stop's violation time
inline constexpr std::uint32_t kStringTagWaitTime = 9;      // a stop's wait time
inline constexpr std::uint32_t kStringTagServiceTime = 10;  // a stop's service (stay) time
inline constexpr std::uint32_t kStringTagArrivalTime = 11;  // an estimated arrival time
inline constexpr std::uint32_t kStringTagCumulativeLength = 12; // a cumulative length
inline constexpr std::uint32_t kStringTagStreetName = 13;
inline constexpr std::uint32_t kStringTagAltNames = 14;
inline constexpr std::uint32_t kStringTagCrossStreet = 15;
inline constexpr std::uint32_t kStringTagExit = 16;
inline constexpr std::uint32_t kStringTagBranch = 17;
inline constexpr std::uint32_t kStringTagToward = 18;
inline constexpr std::uint32_t kStringTagUnused = 19;   // produced by no item
inline constexpr std::uint32_t kStringTagLandmark = 20; // the text of a landmark event
