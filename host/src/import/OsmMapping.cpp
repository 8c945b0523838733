/*
 * Turns OSM tags into the road class, speed, access, direction, names, sign texts and restriction
 * kinds that a network is built from. MapWay starts from the row of kHighways for the way's
 * highway value, or from fixed ferry values, then lets the way's own tags override those defaults
 * step by step. The access helpers combine a row's Cars or Walkers rule with the access tags, from
 * the most specific key to the widest. The functions share only constant tables, so they can be
 * called in any order.
 */
#include "host/import/OsmMapping.h"

#include "host/NetworkIds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace rovadel::host::osm
{
namespace
{
// Who a highway value is open to before its access tags are read.
enum class Cars
{
    Yes,           // open unless tagged closed
    IfTagged,      // closed unless tagged open (tracks)
    IfMotorTagged, // closed unless motorcar or motor_vehicle opens it (walkways, cycleways)
    Never,         // stairs
};
enum class Walkers
{
    Yes,      // open unless tagged closed
    IfTagged, // only with foot=yes|designated (motorways, trunk roads and their links)
};

// Defaults for one highway value; MapWay copies them into the profile before it reads the tags
// that can override them.
struct HighwayRow
{
    std::string_view highway;
    std::int32_t roadClass;
    // Stands unless the way has a maxspeed that ParseMaxSpeed can read.
    double speedKmh;
    Cars cars;
    Walkers walkers;
    // Starting direction only: a recognised oneway value, including oneway=no, replaces it.
    bool impliedOneWay;
};

// The highway values the network keeps. Links are ramps, open to walkers as their roads are;
// motorways and their links are one-way unless tagged otherwise.
constexpr std::array kHighways = {
    HighwayRow{"motorway", kRoadClassHighway, 100.0, Cars::Yes, Walkers::IfTagged, true},
    HighwayRow{"trunk", kRoadClassHighway, 80.0, Cars::Yes, Walkers::IfTagged, false},
    HighwayRow{"motorway_link", kRoadClassRamp, 60.0, Cars::Yes, Walkers::IfTagged, true},
    HighwayRow{"trunk_link", kRoadClassRamp, 50.0, Cars::Yes, Walkers::IfTagged, false},
    HighwayRow{"primary_link", kRoadClassRamp, 40.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"secondary_link", kRoadClassRamp, 40.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"tertiary_link", kRoadClassRamp, 30.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"primary", kRoadClassMajorRoad, 60.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"secondary", kRoadClassMajorRoad, 50.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"tertiary", kRoadClassLocal, 40.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"unclassified", kRoadClassLocal, 30.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"residential", kRoadClassLocal, 30.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"living_street", kRoadClassLocal, 10.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"service", kRoadClassLocal, 15.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"road", kRoadClassLocal, 30.0, Cars::Yes, Walkers::Yes, false},
    HighwayRow{"track", kRoadClassLocal, 15.0, Cars::IfTagged, Walkers::Yes, false},
    HighwayRow{"footway", kRoadClassWalkway, 5.0, Cars::IfMotorTagged, Walkers::Yes, false},
    HighwayRow{"path", kRoadClassWalkway, 5.0, Cars::IfMotorTagged, Walkers::Yes, false},
    HighwayRow{"pedestrian", kRoadClassWalkway, 5.0, Cars::IfMotorTagged, Walkers::Yes, false},
    HighwayRow{"cycleway", kRoadClassWalkway, 5.0, Cars::IfMotorTagged, Walkers::Yes, false},
    HighwayRow{"bridleway", kRoadClassWalkway, 5.0, Cars::IfMotorTagged, Walkers::Yes, false},
    HighwayRow{"steps", kRoadClassStairs, 2.0, Cars::Never, Walkers::Yes, false},
};

constexpr double kFerrySpeedKmh = 15.0;

// Exact, case-sensitive match. The pointer refers to the constant table and so stays valid; null
// means the value is not kept.
const HighwayRow* FindHighway(std::string_view highway)
{
    for (const HighwayRow& row : kHighways)
        if (row.highway == highway)
            return &row;
    return nullptr;
}

bool IsYes(std::string_view v) { return v == "yes" || v == "true" || v == "1"; }

bool IsNo(std::string_view v) { return v == "no" || v == "false" || v == "0"; }

// What one access value says; Unknown for values that leave the question to a wider key
// ("unknown", "permit", ...). A way for farm or forest vehicles only is closed to others.
enum class Access
{
    Unknown,
    Denied,
    Allowed,
};

Access ReadAccess(std::string_view v)
{
    if (v == "no" || v == "private" || v == "agricultural" || v == "forestry")
        return Access::Denied;
    if (v == "yes" || v == "designated" || v == "permissive" || v == "destination" ||
        v == "customers" || v == "delivery")
        return Access::Allowed;
    return Access::Unknown;
}

// Cars' access in one direction ("forward" or "backward"): the most specific key that decides,
// of all four or of the keys for motor vehicles only.
Access CarAccess(const Tags& tags, std::string_view direction, bool motorKeysOnly = false)
{
    for (const std::string_view key : {"motorcar", "motor_vehicle", "vehicle", "access"})
    {
        // The keys run from narrow to wide, so the first general one ends the search for motor
        // keys. Reordering the list would break this.
        if (motorKeysOnly && (key == "vehicle" || key == "access"))
            break;
        // Needs a named string that outlives the inner loop, because the loop holds only a view of
        // it.
        const std::string directed = std::string(key) + ":" + std::string(direction);
        for (const std::string_view k : {std::string_view(directed), key})
            if (const auto value = FindTag(tags, k))
                if (const Access a = ReadAccess(*value); a != Access::Unknown)
                    return a;
    }
    return Access::Unknown;
}

bool OpenToCars(const Tags& tags, Cars cars, std::string_view direction)
{
    if (cars == Cars::Never)
        return false;
    // A walkway open to every kind of traffic (access=yes) is still no road; one that names
    // motor vehicles is one for them.
    if (cars == Cars::IfMotorTagged)
        return CarAccess(tags, direction, true) == Access::Allowed;
    // Without a deciding tag the answer is Unknown, which leaves a track closed and a residential
    // street open.
    const Access access = CarAccess(tags, direction);
    if (cars == Cars::IfTagged)
        return access == Access::Allowed;
    return access != Access::Denied;
}

// The order of the tests is the rule. foot=yes or designated opens even a motorway;
// foot=permissive opens only ways that are not IfTagged, but does so despite access=no. The
// general access key is asked last, so access=private closes a footway that has no foot tag.
bool OpenToWalkers(const Tags& tags, Walkers walkers)
{
    const auto foot = FindTag(tags, "foot");
    if (foot && (*foot == "yes" || *foot == "designated"))
        return true;
    if (walkers == Walkers::IfTagged)
        return false;
    if (foot && *foot == "permissive")
        return true;
    if (foot && ReadAccess(*foot) == Access::Denied)
        return false;
    const auto access = FindTag(tags, "access");
    return !(access && ReadAccess(*access) == Access::Denied);
}

std::string_view Trim(std::string_view text)
{
    // The cast matters: std::isspace is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Splits at semicolons, trims each item and drops empty ones: "A 8; ;B 10" gives "A 8" and "B 10".
// Without a semicolon the whole text is the one item.
std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> out;
    while (!text.empty())
    {
        const std::size_t semicolon = text.find(';');
        const std::string_view item = Trim(text.substr(0, semicolon));
        if (!item.empty())
            out.emplace_back(item);
        if (semicolon == std::string_view::npos)
            break;
        text.remove_prefix(semicolon + 1);
    }
    return out;
}
} // namespace

// The first tag with the key wins. The result is a view into tags, so it must not outlive them.
std::optional<std::string_view> FindTag(const Tags& tags, std::string_view key)
{
    for (const auto& [k, v] : tags)
        if (k == key)
            return std::string_view(v);
    return std::nullopt;
}

// Gives km/h, or nothing when the text is not one positive number with a known unit: "30 mph"
// gives 48.28, while "none" and "50;30" give nothing, so the caller keeps its default.
std::optional<double> ParseMaxSpeed(std::string_view text)
{
    text = Trim(text);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", which must not become speeds.
    if (ec != std::errc() || end == text.data() || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    const std::string_view unit = Trim(std::string_view(end, text.data() + text.size() - end));
    if (unit.empty() || unit == "km/h" || unit == "kmh" || unit == "kph")
        return value;
    if (unit == "mph")
        return value * 1.609344;
    if (unit == "knots")
        return value * 1.852;
    return std::nullopt;
}

// Reads the same table and ferry constant as MapWay, so both agree on a way's default; 30 km/h
// stands in for values outside the table.
double DefaultSpeedKmh(std::string_view highway)
{
    if (highway == "ferry")
        return kFerrySpeedKmh;
    const HighwayRow* row = FindHighway(highway);
    return row ? row->speedKmh : 30.0;
}

// Returns nothing for a way the network does not keep. skipped, which may be null, then names the
// highway value that was turned down; it stays empty for a way that has neither a highway tag nor
// route=ferry.
std::optional<WayProfile> MapWay(const Tags& tags, std::string* skipped)
{
    // Cleared first, so that a string reused between calls does not carry an earlier way's value.
    if (skipped)
        skipped->clear();
    WayProfile profile;
    const auto highway = FindTag(tags, "highway");
    const auto route = FindTag(tags, "route");
    bool impliedOneWay = false;
    Cars cars = Cars::Yes;
    Walkers walkers = Walkers::Yes;
    if (highway)
    {
        const HighwayRow* row = FindHighway(*highway);
        if (!row)
        {
            if (skipped)
                *skipped = std::string(*highway);
            return std::nullopt;
        }
        // A kept value drawn as a closed area is no street, but walkers cross a pedestrian
        // square: they walk along its outline.
        if (const auto area = FindTag(tags, "area"); area && IsYes(*area))
        {
            // highway=service with area=yes is turned down and reported as "service area", apart
            // from a plain "service".
            if (row->highway != "pedestrian" && row->highway != "footway")
            {
                if (skipped)
                    *skipped = std::string(*highway) + " area";
                return std::nullopt;
            }
            profile.pedestrianArea = true;
            cars = Cars::Never;
        }
        profile.highway = std::string(row->highway);
        profile.roadClass = row->roadClass;
        profile.speedKmh = row->speedKmh;
        // An area keeps Cars::Never from above; taking the row's rule here would let a motor tag
        // open a square's outline to cars.
        if (!profile.pedestrianArea)
            cars = row->cars;
        walkers = row->walkers;
        impliedOneWay = row->impliedOneWay;
    }
    else if (route && *route == "ferry")
    {
        profile.highway = "ferry";
        profile.roadClass = kRoadClassFerry;
        profile.speedKmh = kFerrySpeedKmh;
    }
    else
        return std::nullopt;
    // Holds access alone. The oneway tag goes into oneWay below, so motorcar:backward=no closes
    // carsAgainst without making the way one-way.
    profile.carsAlong = OpenToCars(tags, cars, "forward");
    profile.carsAgainst = OpenToCars(tags, cars, "backward");
    profile.walkable = OpenToWalkers(tags, walkers);

    // Replaces the class but not the speed: a roundabout on a primary road keeps 60 km/h unless
    // maxspeed says otherwise. It must follow the table defaults, which would overwrite the class,
    // and precede the oneway tag, which may overrule the implied direction.
    if (const auto junction = FindTag(tags, "junction");
        junction && (*junction == "roundabout" || *junction == "circular"))
    {
        profile.roadClass = kRoadClassRoundabout;
        impliedOneWay = true;
    }

    profile.oneWay = impliedOneWay ? OneWay::Along : OneWay::Both;
    // An unrecognised value, such as "reversible", leaves the implied direction in place.
    if (const auto oneway = FindTag(tags, "oneway"))
    {
        if (IsYes(*oneway))
            profile.oneWay = OneWay::Along;
        else if (*oneway == "-1" || *oneway == "reverse")
            profile.oneWay = OneWay::Against;
        else if (IsNo(*oneway))
            profile.oneWay = OneWay::Both;
    }

    if (const auto maxspeed = FindTag(tags, "maxspeed"))
        if (const auto kmh = ParseMaxSpeed(*maxspeed))
        {
            profile.speedKmh = *kmh;
            profile.speedFromTag = true;
        }

    if (const auto name = FindTag(tags, "name"))
        profile.name = std::string(Trim(*name));
    if (const auto ref = FindTag(tags, "ref"))
        profile.ref = std::string(Trim(*ref));
    return profile;
}

// Splits the first ref of a list into letters and number, dropping the separators between them: "A
// 8;B 10" gives "A" and "8". A ref without leading letters, or with no digit after them, stays
// whole as the number: "12" gives "" and "12".
Shield SplitRef(std::string_view ref)
{
    const std::vector<std::string> refs = SplitList(ref);
    if (refs.empty())
        return {};
    const std::string_view first = refs.front();
    std::size_t letters = 0;
    while (letters < first.size() && std::isalpha(static_cast<unsigned char>(first[letters])))
        ++letters;
    std::size_t digits = letters;
    while (digits < first.size() &&
           (first[digits] == ' ' || first[digits] == '-' || first[digits] == '_'))
        ++digits;
    // The length test must come before first[digits] is read, since a ref of letters only leaves
    // digits at the end.
    if (letters == 0 || digits == first.size() ||
        !std::isdigit(static_cast<unsigned char>(first[digits])))
        return {"", std::string(first)};
    return {std::string(first.substr(0, letters)), std::string(first.substr(digits))};
}

std::string FirstRef(std::string_view ref)
{
    // A mapper's note that the ref is not known yet is no ref to say.
    constexpr std::string_view kFixme = "fixme";
    for (const std::string& item : SplitList(ref))
        if (!std::equal(item.begin(), item.end(), kFixme.begin(), kFixme.end(),
                        [](char a, char b)
                        { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return item;
    return {};
}

SignTexts ReadSignTexts(const Tags& wayTags, std::string_view junctionRef)
{
    SignTexts texts;
    if (const auto destination = FindTag(wayTags, "destination"))
        texts.toward = SplitList(*destination);
    if (const auto ref = FindTag(wayTags, "destination:ref"))
        texts.branches = SplitList(*ref);
    // The way's own junction:ref takes precedence; junctionRef from the caller counts only when
    // the way lacks that tag.
    if (const auto exit = FindTag(wayTags, "junction:ref"))
        texts.exitName = std::string(Trim(*exit));
    else
        texts.exitName = std::string(Trim(junctionRef));
    return texts;
}

RestrictionKind ReadRestriction(const Tags& relationTags)
{
    const auto type = FindTag(relationTags, "type");
    if (!type || *type != "restriction")
        return RestrictionKind::None;
    // restriction:motorcar applies to the cars this network routes; other vehicle classes and
    // conditional restrictions are left out.
    auto value = FindTag(relationTags, "restriction");
    // The motorcar key is read only when the general one is absent; a general value with neither
    // prefix gives None without trying it.
    if (!value)
        value = FindTag(relationTags, "restriction:motorcar");
    if (!value)
        return RestrictionKind::None;
    // Only the prefix counts: no_left_turn and no_u_turn both give No, only_straight_on gives
    // Only.
    if (value->starts_with("no_"))
        return RestrictionKind::No;
    if (value->starts_with("only_"))
        return RestrictionKind::Only;
    return RestrictionKind::None;
}
} // namespace rovadel::host::osm
