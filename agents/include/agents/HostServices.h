#pragma once

// The host objects of a solve as the agents and the engine reach them: every role the directions
// code calls below its Execute, with the host interface (host/) that plays it. All are COM-shaped
// interfaces found by IID; every call answers an HRESULT.
//
// | role                           | host interface (under host/include/host/)                    |
// |--------------------------------|--------------------------------------------------------------|
// | context reference (Initialize) | ISolverContextReference (solver/SolverContext.h)             |
// | solver context                 | ISolverContext: get_Solver, get_Agents, get_Result,          |
// |                                |   get_ClassCount / get_Class, get_NetworkDataset             |
// |   its network dataset face     | INetworkContext {035682EC-...}                               |
// |   its agent set                | IAgentSet::get_ItemByName (none: S_FALSE and null)           |
// | route solver (time windows)    | IRouteSolver {584E3DC7-...} (solver/RouteSolver.h)           |
// | closest-facility solver        | IClosestFacilitySolver {FEE6B9ED-...}                        |
// | third solver kind              | IThirdSolverKind {1AE9AA35-...}                              |
// | solver settings (impedance)    | ISolverSettings {5A8DC105-...}                               |
// | start time, UTC time windows   | ISolverStartTime {3D8BBAC9-...}, ISolverTimeWindowsUtc       |
// | result object (validity)       | ISolveResultObject (solver/TraversalResult.h)                |
// | solve result                   | ISolveResult {9E92A2AD-...} and its IPropertySet             |
// | traversal result               | ITraversalResult {2D463633-...}                              |
// |   its sources                  | ITraversalResultSource: two kind values (SourceKind,         |
// |                                |   ElementType), id, name, network source, table              |
// |   its element tables           | ITraversalResultElementTables {07F8EBE3-...} (below)         |
// |   tables and field names       | ITraversalResultQuery {AAABEC4F-...}                         |
// | class of the context           | ISolverClass {A66EFA8F-...} -> ISolverClassDefinition        |
// | table: fields, search          | ITable {FCB01CB5-...} over IClass (geodatabase/Tables.h);    |
// |                                |   IFields, IField, IGeometryDef (geodatabase/Fields.h)       |
// | cursor, row values by index    | ICursor {D4803EF8-...}, IRow {FCB01CB4-...}, IRowBuffer      |
// | query filter (where clause)    | IQueryFilter {FDFEBD93-...}, ids::CLSID_QueryFilter          |
// | route set Execute takes        | ISet: Reset, Next, get_Count, Add (geodatabase/Set.h)        |
// | network dataset                | INetworkDataset (network/NetworkDataset.h)                   |
// |   its attributes               | INetworkAttribute {AE92A9B6-...}: name, units (20-23 time)   |
// |   its sources                  | INetworkSource: name, id, element type                       |
// |   its directions settings      | INetworkDirections (DirectionsSettings.h)                    |
// | network query                  | INetworkQuery {73BED6FC-...} (network/NetworkQuery.h),       |
// |                                |   INetworkQuery2 {F5C55877-...} with time zones              |
// |   edge, junction elements      | INetworkEdge {EADCD556-...}, INetworkJunction {E3D2D64E-...} |
// |   elements of a feature        | IEnumNetworkElement (INetworkQuery::ElementsOfFeature)       |
// | cancel tracker                 | ICancelTracker (solver/CancelTracker.h): get_Progressor,     |
// |                                |   put_CancelOnClick (the option before the getter), Continue |
// | step progressor                | IStepProgressor {CCDAD2C7-...} over IProgressor              |
// | point, envelope, reference     | IPoint, IEnvelope, ISpatialReference (geometry/)             |
// | object array                   | IObjectArray {AAFB54D9-...} (ObjectArray.h)                  |
//
// One id, two faces: {07F8EBE3-1378-4261-8284-35C16B8FB707} is
// - on the network dataset and its query, INetworkElementGeometry: the geometry of an element by
//   its element id (network/NetworkQuery.h), which the route sub-curves read in element-geometry
//   mode;
// - on the traversal result, ITraversalResultElementTables, which derives from it: the element
//   tables by kind (1 junctions, 2 edges, 3 turns), whose rows the element record's second word
//   (SRVElementKey::traversalId) numbers (solver/TraversalResult.h). The prepared-data check and
//   the compact builders read this face.

#include "host/DirectionsSettings.h"
#include "host/ObjectArray.h"
#include "host/geodatabase/Fields.h"
#include "host/geodatabase/Set.h"
#include "host/geodatabase/Tables.h"
#include "host/geometry/Envelope.h"
#include "host/geometry/Point.h"
#include "host/geometry/SpatialReference.h"
#include "host/network/NetworkDataset.h"
#include "host/network/NetworkQuery.h"
#include "host/solver/CancelTracker.h"
#include "host/solver/RouteSolver.h"
#include "host/solver/SolverContext.h"
#include "host/solver/TraversalResult.h"
