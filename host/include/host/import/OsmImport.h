#pragma once

// Importing an OpenStreetMap extract (.osm, .osm.bz2, .osm.gz, .osm.pbf) into a network dataset.
// Roads and walkways become edge features of the "Streets" class, split at every node two ways
// share; turn restriction relations become features of the "RestrictedTurns" turn source; the
// destination tags of ramps become signposts. The tag rules are those of host/import/OsmMapping.h.
// Objects that cannot be used (a way without two usable nodes, a node reference the extract lacks,
// a restriction that names no connected ways) are skipped and counted in the summary.

#include "host/network/NetworkDescription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rovadel::host::osm
{
// The names the importer gives the network's classes, fields and attributes.
inline constexpr char16_t kStreetsClass[] = u"Streets";
inline constexpr char16_t kTurnsClass[] = u"RestrictedTurns";
inline constexpr char16_t kSignpostsClass[] = u"Signposts";
inline constexpr char16_t kSignpostStreetsTable[] = u"Signposts_Streets";
inline constexpr char16_t kNameField[] = u"Name";
inline constexpr char16_t kRefField[] = u"Ref";
// The first ref of a way as its signs show it ("B 2" of "B 2;B 5"): the directions' alternate name.
inline constexpr char16_t kFirstRefField[] = u"FirstRef";
// The way's highway value, read by the directions as the source attribute "Highway".
inline constexpr char16_t kHighwayField[] = u"Highway";
inline constexpr char16_t kOneWayField[] = u"Oneway";
inline constexpr char16_t kRoadClassField[] = u"RoadClass";
// Each street's strongly connected piece of the network for cars and for walkers (1 the piece of
// most edges, 2 the next; 0 closed to them or on no cycle).
inline constexpr char16_t kCarPieceField[] = u"CarPiece";
inline constexpr char16_t kWalkPieceField[] = u"WalkPiece";
inline constexpr char16_t kLengthAttribute[] = u"Meters";
inline constexpr char16_t kTimeAttribute[] = u"Minutes";
inline constexpr char16_t kOneWayAttribute[] = u"Oneway";
inline constexpr char16_t kDrivingAttribute[] = u"Driving";
inline constexpr char16_t kWalkingAttribute[] = u"Walking";
inline constexpr char16_t kTurnRestrictionAttribute[] = u"TurnRestriction";
inline constexpr char16_t kRoadClassAttribute[] = u"RoadClass";
inline constexpr std::int32_t kStreetsSourceId = 1;
inline constexpr std::int32_t kTurnsSourceId = 2;

// How far an import has come: the phase ("reading", "splitting", "writing"), a count of what it
// has handled (objects read, edges made or written) and whether the phase is done.
struct ImportProgress
{
    std::string_view phase;
    std::int64_t count = 0;
    bool done = false;
};

struct ImportOptions
{
    // The network's spatial reference: empty for the UTM zone of the extract's centre (so that
    // coordinates and lengths are in metres), or any definition GDAL reads ("EPSG:4326" keeps
    // longitude and latitude).
    std::string spatialReference;
    // Told at the start and end of each phase, and every so often while reading; may be empty.
    std::function<void(const ImportProgress&)> progress{};
    // Told the path of the temporary file the network is written into (beside the network file)
    // before it is created, and an empty path once it is renamed into place or removed; may be
    // empty. A program that ends on a signal removes that file (and its journal, the path and
    // "-journal") so that an interrupted import leaves nothing behind.
    std::function<void(const std::string&)> temporaryFile{};
};

// What an import read, made and skipped.
struct ImportSummary
{
    std::int64_t nodes = 0;     // nodes read
    std::int64_t ways = 0;      // ways read
    std::int64_t relations = 0; // relations read
    std::int64_t duplicateNodes = 0; // reads of a node id after its first, kept once
    std::int64_t roadWays = 0;  // ways kept as roads or walkways
    std::int64_t pedestrianAreas = 0; // of them, pedestrian squares walked along their outline
    std::int64_t edges = 0;     // edge features written
    std::int64_t namedEdges = 0;
    std::int64_t oneWayEdges = 0;
    std::int64_t walkwayEdges = 0;   // closed to cars both ways
    std::int64_t noWalkingEdges = 0; // closed to walkers
    std::int64_t signposts = 0;
    std::int64_t restrictions = 0; // restriction relations used
    std::int64_t turns = 0;        // turn features written
    // Skipped:
    std::int64_t badNodes = 0;        // nodes without a valid location (coordinates that are not
                                      // plain decimal numbers in range included)
    std::int64_t missingNodeRefs = 0; // references to nodes the extract lacks (or bad ones)
    std::int64_t unusableWays = 0;    // road ways left without two usable nodes
    std::int64_t unusableRestrictions = 0; // restrictions without a from way, via node and to way
                                           // that meet (via ways are not kept either)
    // Ways skipped for their highway value, by what the summary calls them ("construction",
    // "service area").
    std::map<std::string, std::int64_t> skippedHighways;
    // Unusable restrictions by why ("via way", "member way outside the extract", ...).
    std::map<std::string, std::int64_t> unusableRestrictionReasons;
    std::string spatialReference; // the definition the network was written with
};

// The summary as lines of "what: count" text.
std::string FormatSummary(const ImportSummary& summary);

// A failure of the import as a whole, with a message that names the file and the cause.
class ImportError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Reads the extract and describes the network it gives. Throws ImportError for a missing or
// unreadable file and for an extract without a single road.
NetworkDescription
BuildOsmNetwork(const std::string& osmPath, const ImportOptions& options, ImportSummary& summary);

// Imports the extract into a new GeoPackage at gpkgPath (a file or a /vsimem/ path; nothing may be
// there yet). A file is written under a temporary name in the same folder and renamed to gpkgPath
// when it is complete, so that gpkgPath holds a whole network or nothing. Throws ImportError for
// every failure (GDAL's own messages among them, never printed); the temporary file is removed
// again.
ImportSummary ImportOsmNetwork(const std::string& osmPath,
                               const std::string& gpkgPath,
                               const ImportOptions& options);
} // namespace rovadel::host::osm
