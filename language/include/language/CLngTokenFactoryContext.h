#pragma once

// CLngTokenFactoryContext: the services of one generator configuration that the token factory
// hands to every token it builds. The generator fills it; the factory keeps a copy.

#include "core/CMyUnkPtr.h"

class CDirConfigResourceI;
class CDirConfigStyleI;
class CDirectionsNetworkI;
class CFactsAccessI;
class CDataSourceCollection;
class CMeasureFormaterFactory;
class CIdentifiersCache;
class CPathI;

// One millimetre in miles: distances at or below it are said as nothing.
inline constexpr double kLngSmallestDistance = 6.215040397762585e-7;

struct CLngTokenFactoryContext
{
    // The current language's strings and lookup mappings.
    CMyUnkPtr<CDirConfigResourceI> resources;
    CMyUnkPtr<CDirectionsNetworkI> network;
    CMyUnkPtr<CFactsAccessI> facts;
    CMyUnkPtr<CDirConfigStyleI> style;
    // The named data sources the signpost tokens read.
    CMyUnkPtr<CDataSourceCollection> dataSources;
    CMyUnkPtr<CMeasureFormaterFactory> measureFormats;
    // Text to id, shared with the recognition data's part numbers.
    CMyUnkPtr<CIdentifiersCache> identifiers;
    // The path of the Generate call that built the factory. Only valid while that call lasts:
    // tokens read the route being written from the caller record (SDirOutputRecord::path).
    CMyUnkPtr<CPathI> path;
    double smallestDistance = kLngSmallestDistance;
};
