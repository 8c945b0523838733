#pragma once

// The creators of the sector and select tokens and of the junction, origin and landmark tokens
// (their rows of the built-in and select tables).

#include "core/CMyUnkPtr.h"

class CLngTokenI;
struct CLngTokenCreateData;

// Built-in rows.
void CreateAzimuthToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateCrossNamesToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateForkActionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateExitNumberToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateLandmarkNameToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateLandmarkPrepositionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateIntersectionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateDoorToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);

// Select rows.
void CreateTurnActionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateLandmarkPositionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateRoadClassToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateDoorTransitionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateElevationCourseToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateOriginPositionToken(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
