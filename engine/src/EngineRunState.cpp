/*
 * Brings the state of an engine run to its starting values and empties it again. A start releases
 * everything first, so a state can be reused without carrying over anything from the run before.
 */
#include "engine/EngineRunState.h"

void StartEngineRunState(EngineRunState& run, rovadel::com::UnknownErrorBase* engine, REFIID iid)
{
    ReleaseEngineRunState(run);
    run.engine = engine;
    run.engineIid = iid;
    // The release does not touch these two flags, so each start sets them again.
    run.reading.DisplayTime = true;
    run.reading.HasLengthAttribute = true;
}

void ReleaseEngineRunState(EngineRunState& run) noexcept
{
    run.engine = nullptr;
    run.engineIid = GUID_NULL;
    run.reading.TimeAttributeName = CMyString();
    run.reading.LengthAttributeName = CMyString();
    run.reading.UseTimeWindows = false;
    run.reading.SourceIdMap.RemoveAll();
    run.reading.PendingError = 0;
    run.reading.PendingMessage = 0;
    run.reading.PendingResult = S_OK;
    // -1 stands for units not read, and stays when the attribute's name is empty.
    run.lengthAttributeUnits = -1;
    run.timeAttributeUnits = -1;
    run.contextSpatialReference.Reset();
    run.outputSpatialReference.Reset();
    run.traversal.Reset();
    run.context.Reset();
    run.network.Reset();
    run.secondClassId = 0;
    run.firstClassId = 0;
    run.solver.Reset();
    run.outputShapeKind = 0;
    run.impedanceAttributeName = CMyString();
    ClearRestrictionAttributeList(run.restrictions);
    run.pathCache.Release();
    run.junctionsCache.Release();
    run.turnsCache.Release();
}
