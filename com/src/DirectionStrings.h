#pragma once

// DirectionStrings: the typed texts of a direction item, a compact direction or an event, as a
// host string array of texts and a host integer array of their string types
// (tovuDirectionsStringType), index for index; and the operations that make, fill, save, load and
// serialise the pair.
//
// XML form: the texts as the object "Strings" (the host's "ArrayOfString"), the types as the
// object "StringTypes", an RVDirectionsStringTypeArray of their names
// ("ArrayOfDirectionsStringType" of "DirectionsStringType" texts, "tovuDSTDepart" ...); a type
// without a name is written as the empty text, a name that is no type reads back as kNameNotFound.

#include "host/ValueArrays.h"
#include "platform/com/Automation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>

namespace rovadel::com
{
struct DirectionStrings
{
    ComPtr<host::IStringArray> Strings;
    ComPtr<host::IIntegerArray> StringTypes;
};

// Creates an object of clsid (the host string array, host::ids::CLSID_StringArray, for every
// class of the module), runs it and holds its IStringArray. A failure leaves the holder empty
// and is answered.
HRESULT InitDirectionStrings(ComPtr<host::IStringArray>& holder, REFCLSID clsid);
// The same with the host integer array.
HRESULT InitDirectionStringTypes(ComPtr<host::IIntegerArray>& holder);
// Releases both arrays.
void FreeDirectionStrings(DirectionStrings& strings);

// Appends a copy of text to Strings and type to StringTypes, keeping the two index for index: when
// the texts refuse the text nothing is added, when the types refuse the type the text is taken
// out again, and the refusal is answered. E_UNEXPECTED when an array is missing; E_FAIL, with the
// floating-point environment reset, when anything throws.
HRESULT AddDirectionString(DirectionStrings& strings, BSTR text, std::int32_t type);

// The read operations of an owner's texts: their count, a copy of text index, the string type of
// text index. E_POINTER for a null out pointer (the out value is cleared first otherwise),
// E_UNEXPECTED when the array is missing, E_INVALIDARG unless 0 <= index < that array's count.
HRESULT GetDirectionStringCount(const DirectionStrings& strings, std::int32_t* count);
HRESULT GetDirectionString(const DirectionStrings& strings, std::int32_t index, BSTR* text);
HRESULT
GetDirectionStringType(const DirectionStrings& strings, std::int32_t index, std::int32_t* type);

// Replace Strings, or StringTypes, by the array the stream holds at its position (an object with
// its class id: LoadObject). On failure the holder is empty and the failure answered.
// With fillEmpty, an empty array held of the class the stream names loads the form itself and
// stays held, so that nothing is made (LoadObjectInto); its failed load leaves it empty. A reader
// that copied an owner's arrays so must empty them again when a later step fails
// (EmptyDirectionStrings), for the owner shares them.
HRESULT LoadDirectionStrings(DirectionStrings& strings, IStream* stream, bool fillEmpty = false);
HRESULT
LoadDirectionStringTypes(DirectionStrings& strings, IStream* stream, bool fillEmpty = false);
// Whether both arrays are held and hold nothing.
bool DirectionStringsAreEmpty(const DirectionStrings& strings);
// Empties the arrays held.
void EmptyDirectionStrings(const DirectionStrings& strings);

// Writes "Strings" (when held) and "StringTypes" (when held) into data. The failure of a write, or
// of creating the RVDirectionsStringTypeArray, is answered.
HRESULT SerializeDirectionStrings(const DirectionStrings& strings, IXMLSerializeData* data);
// Reads "Strings" and "StringTypes" from data; an absent element keeps its array. "Strings" is
// replaced by the object read (none for a null object or one that is no string array);
// "StringTypes" must be an object answering IStringArray (else E_FAIL). Both are replaced only when
// every read succeeded; a failure is answered and the pair stays as it was.
HRESULT DeserializeDirectionStrings(DirectionStrings& strings, IXMLSerializeData* data);
} // namespace rovadel::com
