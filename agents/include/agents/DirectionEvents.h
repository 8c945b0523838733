#pragma once

// The public events of direction items: one RVStreetDirectionEvent per event (sub-item) of the
// generator's result tree, with its arrival, UTC offset, point and typed texts, collected per item
// in a host object array. The builders of both agents and the engine's street-direction objects
// make their items' events here; the typed texts of items, summaries and compact directions go
// through AddDirectionTexts as the events' do, and their points and envelopes are placed in the
// output spatial reference as the events' points are.
//
//   ComPtr<rovadel::host::IObjectArray> events;
//   HRESULT hr = BuildDirectionEvents(*item, path, outputType, networkReference,
//                                     outputReference, events.Put());   // S_OK and null: none

#include "host/geometry/Envelope.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "route/CShapeF64I.h"

#include <cstdint>
#include <functional>

class CDirItemI;
class CDirSubItemI;
class CLngTextI;
class CPathI;
struct IRVStreetDirectionEvent;

namespace rovadel::host
{
struct IGeometry;
struct IObjectArray;
struct ISpatialReference;
} // namespace rovadel::host

// Gives geometry read from the network (a point, an envelope) the network's spatial reference
// when one is given, then projects it to the output's when one is given. The first failure.
HRESULT PlaceNetworkGeometry(rovadel::host::IGeometry& geometry,
                             rovadel::host::ISpatialReference* networkReference,
                             rovadel::host::ISpatialReference* outputReference);

// A new envelope of extent: empty for none or an extent that holds nothing, else its bounds
// placed as PlaceNetworkGeometry places them. E_OUTOFMEMORY when it cannot be made, else the
// first failure.
HRESULT MakeExtentEnvelope(const SEnvelopeF64* extent,
                           rovadel::host::ISpatialReference* networkReference,
                           rovadel::host::ISpatialReference* outputReference,
                           ComPtr<rovadel::host::IEnvelope>& envelope);

// Calls add with each text of texts (none: no call) and its public string type, in order,
// skipping empty texts: E_INVALIDARG when a text or its type cannot be had, E_UNEXPECTED for a
// type MapStringType refuses, E_OUTOFMEMORY when a text cannot be copied, else add's first
// failure (the texts after it are not added).
HRESULT AddDirectionTexts(CLngTextI* texts,
                          const std::function<HRESULT(BSTR text, std::int32_t type)>& add);

// A new event from the generator's event subItem of an item of path: its arrival time and UTC
// offset when they are set; unless outputType is tovuDOTInstructionsOnly (3) its point, in
// networkReference when given and projected to outputReference when given; its texts. The
// HRESULT of the first failing step (creating the event or the point, setting or projecting the
// point, adding a text), with *event null; E_POINTER for a null event.
HRESULT CreateStreetDirectionEvent(CDirSubItemI& subItem,
                                   const CPathI* path,
                                   std::int32_t outputType,
                                   rovadel::host::ISpatialReference* networkReference,
                                   rovadel::host::ISpatialReference* outputReference,
                                   IRVStreetDirectionEvent** event);

// The events of item in a new host object array, in order; S_OK and null for an item without
// events (with emptyArray, an empty array). The first failure of creating the array, of an event
// (E_INVALIDARG for an event the item cannot give) or of adding it ends the build with that HRESULT
// and no array; E_POINTER for a null events.
HRESULT BuildDirectionEvents(CDirItemI& item,
                             const CPathI* path,
                             std::int32_t outputType,
                             rovadel::host::ISpatialReference* networkReference,
                             rovadel::host::ISpatialReference* outputReference,
                             rovadel::host::IObjectArray** events,
                             bool emptyArray = false);
