#pragma once

// The landmark items every landmark recognizer makes: events (kind 10) with a landmark code, the
// Resource's string generator under the landmark tag, and the landmark's recognition data.

#include "core/CMyUnkPtr.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CItemsCollectionI;
class CItemsCollectionImpl;
class CLngStringGeneratorI;
class CPathI;
class CRecognitionData;
class CRouteItemI;

// Item codes of the four recognizers.
inline constexpr std::uint32_t kLandmarkCodeTablePassage = 30;
inline constexpr std::uint32_t kLandmarkCodeTableGuidance = 31;
inline constexpr std::uint32_t kLandmarkCodeAttributePassage = 32;
inline constexpr std::uint32_t kLandmarkCodeAttributeGuidance = 33;

// Appends to landmarks the item of code at position with data; its stop index is that of the
// position's element. Throws "Not implemented" when that element cannot be read.
void AddLandmarkItem(CPathI& path,
                     const SPathPosition& position,
                     std::uint32_t code,
                     const CMyUnkPtr<CLngStringGeneratorI>& text,
                     const CMyUnkPtr<CRecognitionData>& data,
                     CItemsCollectionImpl& landmarks);

// Item index of items; throws std::runtime_error with the text what when it cannot be read.
CMyUnkPtr<CRouteItemI>
ReadLandmarkRouteItem(CItemsCollectionI& items, std::uint32_t index, const char* what);

// Whether a guidance landmark may stand at item: an item that is no event, with result data whose
// recognizer category is 1 to 6.
bool IsGuidanceManeuver(CRouteItemI& item);

// Hands out made when it holds an item: true; false otherwise.
bool HandOutLandmarks(const CMyUnkPtr<CItemsCollectionImpl>& made,
                      CMyUnkPtr<CItemsCollectionI>& landmarks);
