#pragma once

// The landmark stage of one configuration: built from the style's Landmarks section and the
// network's landmark sources at every rebuild, it finds the landmark items of each route.

#include "core/CMyUnkPtr.h"

class CDirConfigStyleI;
class CDirectionsNetworkI;
class CLandmarksRouteRecognizerI;
class CLngTextGenFactoryI;
class CStringCache;

// The stage over the style's LandmarkRecognizer entries and the network's landmark sources
// (landmark names go into strings; texts come from factory): false, stage untouched, when the
// style has no Landmarks section or the network no landmark sources. A landmark table that cannot
// be opened, or lacks its "SHAPE" or name field, is left out with one line on the debug output.
// Throws "Not implemented" for a table source without search distance (and no
// "DistanceThreshold"), a network without "SHAPE" or source tables, or a Resource string that
// yields no generator; "Generic exception" when the network cannot describe "LEVEL"; "User erro."
// when an attribute source's network lacks the LANDMARK_* attributes.
bool CreateLandmarksRouteRecognizer(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                    const CMyUnkPtr<CDirConfigStyleI>& style,
                                    const CMyUnkPtr<CStringCache>& strings,
                                    const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                                    CMyUnkPtr<CLandmarksRouteRecognizerI>& stage);
