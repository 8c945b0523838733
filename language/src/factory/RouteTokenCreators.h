#pragma once

// The creators of the built-in tokens that read the route, the stops and the signposts: lengths,
// the item's number, the stop's name and side, connections, restrictions, street sides,
// destinations, branches, exits and enter points.

#include "core/CMyUnkPtr.h"
#include "factory/CLngTokenCreateData.h"

class CLngTokenI;

void CreateStopNameToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateConnectionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStopSideToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStreetSideToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateRestrictionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalLengthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateItemLengthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStopLengthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateCumulativeDistanceToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateItemNumberToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateDestinationToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateBranchToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateSignpostExitToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateEnterPointToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
