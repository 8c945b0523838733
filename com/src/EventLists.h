#pragma once

// The events of a direction item or a compact direction, as their owners persist them. The list is
// a host object array of events (RVStreetDirectionEvent), or none.
//
// Stream form: int32 count, then each event as an object (SaveObject). XML form: the element
// "Events", an RVStreetDirectionEventArray ("ArrayOfRVStreetDirectionEvent"). The readers hand out
// a new list only when the whole form was read; on failure the caller's list is left as it was.

#include "host/ObjectArray.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>

namespace rovadel::com
{
// Writes the count (0 for no list) and each element of events; the first failure is answered.
HRESULT WriteEventArray(IStream* stream, host::IObjectArray* events, std::int32_t clearDirty);
// Reads that form into events: none for a count of 0 or less, else a new host object array of the
// objects read. A count the stream cannot hold gives E_FAIL before anything is read by it.
HRESULT ReadEventArray(IStream* stream, ComPtr<host::IObjectArray>& events);

// Writes the elements of events that are RVStreetDirectionEvent objects as "Events"; no list
// writes nothing.
HRESULT SerializeEvents(IXMLSerializeData* data, host::IObjectArray* events);
// Reads "Events" into events (a new host object array); a document without it leaves events as it
// was and answers S_OK. E_FAIL for an element that is no event array.
HRESULT DeserializeEvents(IXMLSerializeData* data, ComPtr<host::IObjectArray>& events);
} // namespace rovadel::com
