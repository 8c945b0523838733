/*
 * Declares functions that share the LngTokenCreator signature, so each can stand in a row of the
 * built-in token table. The factory calls them with a filled record; a failed requirement throws
 * and fails the text holding the reference.
 */
#pragma once

// The creators of the built-in time, date, duration, day-number, stop-arrival and time-zone
// tokens, in the order of their rows.

#include "factory/CLngTokenCreateData.h"

// This and the next two use the record's context for the network and need a definition that yields
// a duration format.
void CreateTotalTimeSpan(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateItemTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTravelTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
// The eight stop durations, single and total, also need that format, but don't look at the network
// themselves.
void CreateStopStayTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStopWaitTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStopViolationTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStopFullTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalStopStayTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalStopWaitTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalStopViolationTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalStopFullTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
// From here to the timestamps no creator asks for a duration format, so these names work without a
// style definition as far as creation goes.
void CreateArriveTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateDepartTime(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStopTimeWindowStart(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateStopTimeWindowEnd(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
// Exactly two arguments, else "Not implemented".
void CreateStopArrival(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalETAStart(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalETAEnd(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalTimeStart(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTotalTimeEnd(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
// Has no requirement on the record.
void CreateDayNumber(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
// The last two need the duration format again.
void CreateRestDuration(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
void CreateTZChange(const CLngTokenCreateData& data, CMyUnkPtr<CLngTokenI>& token);
