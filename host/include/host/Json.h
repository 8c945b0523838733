#pragma once

// The host's JSON writer, reader and converter (classes ids::CLSID_JsonWriter, CLSID_JsonReader,
// CLSID_JsonConverter, registered while the host library is loaded), and the faces of objects and
// arrays that write themselves as JSON. The text form is in docs/persistence.md.
//
// Names: inside an object every value needs a non-empty member name; in an array, and for the one
// top-level value, the name must be null or empty. A call that breaks this, or ends what is not
// open, answers E_INVALIDARG or E_UNEXPECTED and writes nothing.

#include "host/SerializationIds.h"
#include "platform/com/Automation.h"
#include "platform/com/IUnknown.h"

#include <cstdint>

namespace rovadel::host
{
struct IJSONWriter;
struct IJSONReader;
struct IGeometry;
struct ISpatialReference;
struct IPropertySet;

// An object that writes itself as a JSON object.
struct IJSONObject : IUnknown
{
    ROVADEL_INTERFACE(IJSONObject, ids::kIidJsonObject);

    // Writes the object's members into the object the writer has open.
    virtual HRESULT ToJSON(IJSONWriter* writer) = 0;
    // Reads the object's members from a reader on a JSON object.
    virtual HRESULT FromJSON(IJSONReader* reader) = 0;
};

// An array that writes its elements into a JSON array.
struct IJSONArraySerialize : IUnknown
{
    ROVADEL_INTERFACE(IJSONArraySerialize, ids::kIidJsonArraySerialize);

    // Writes the elements into the array the writer has open.
    virtual HRESULT WriteArray(IJSONWriter* writer) = 0;
    // Reads the elements from a reader on a JSON array.
    virtual HRESULT ReadArray(IJSONReader* reader) = 0;
};

struct IJSONWriter : IUnknown
{
    ROVADEL_INTERFACE(IJSONWriter, ids::kIidJsonWriter);

    // Opens an object (a member of the open object under name, an element of the open array, or
    // the top-level value).
    virtual HRESULT StartObject(BSTR name) = 0;
    virtual HRESULT EndObject() = 0;
    virtual HRESULT StartArray(BSTR name) = 0;
    virtual HRESULT EndArray() = 0;
    virtual HRESULT WriteString(BSTR name, BSTR value) = 0;
    virtual HRESULT WriteBoolean(BSTR name, VARIANT_BOOL value) = 0;

    // Output: text (the default) or UTF-8 bytes appended to a memory blob stream
    // (IMemoryBlobStream) as they are written. Either starts a new, empty document.
    virtual HRESULT WriteToText() = 0;
    virtual HRESULT WriteToStream(IUnknown* blobStream) = 0;
    // The text written so far.
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The memory blob stream written into: S_OK, or S_FALSE and null for text output.
    virtual HRESULT get_Content(IUnknown** content) = 0;
};

// The extended face: the operations above, and these.
struct IJSONWriter2 : IJSONWriter
{
    ROVADEL_INTERFACE(IJSONWriter2, ids::kIidJsonWriter2);

    virtual HRESULT WriteInteger(BSTR name, std::int32_t value) = 0;
    // The shortest text that reads back as the same double; NaN and infinities as null.
    virtual HRESULT WriteDouble(BSTR name, double value) = 0;
    // An OLE date: flags 0 writes milliseconds since 1970-01-01 (the date taken as UTC), 1 the
    // text "YYYY-MM-DDTHH:MM:SS".
    virtual HRESULT WriteDate(BSTR name, DATE value, std::int32_t flags) = 0;
    // A double rounded to at most `decimals` digits after the point (0 to 17), trailing zeros
    // dropped.
    virtual HRESULT WriteDoubleEx(BSTR name, double value, std::int32_t decimals) = 0;
    virtual HRESULT WriteNull(BSTR name) = 0;
    // An object answering IJSONObject: StartObject(name), its ToJSON, EndObject.
    virtual HRESULT WriteObject(BSTR name, IUnknown* object) = 0;
    // An array answering IJSONArraySerialize: StartArray(name), its WriteArray, EndArray.
    virtual HRESULT WriteArray(BSTR name, IUnknown* array) = 0;
};

// Kinds of JSON values.
enum JsonKind : std::int32_t
{
    kJsonNull = 0,
    kJsonBoolean = 1,
    kJsonNumber = 2,
    kJsonString = 3,
    kJsonArray = 4,
    kJsonObject = 5,
};

// A reader on one value of a parsed document. Index i names element i of an array or member i
// of an object; index -1 the value the reader is on. E_INVALIDARG for an index out of range,
// DISP_E_TYPEMISMATCH for a value of another kind, DISP_E_OVERFLOW for a number that does not
// fit.
struct IJSONReader : IUnknown
{
    ROVADEL_INTERFACE(IJSONReader, ids::kIidJsonReader);

    // Parses a document and puts the reader on its top-level value. E_INVALIDARG for text that is
    // no JSON (RFC 8259), or nests deeper than 512 levels.
    virtual HRESULT ReadFromText(BSTR text) = 0;
    // The same over the UTF-8 bytes of a memory blob stream.
    virtual HRESULT ReadFromStream(IUnknown* blobStream) = 0;

    virtual HRESULT GetKind(std::int32_t index, std::int32_t* kind) = 0;
    // Elements of an array, members of an object, 0 for any other value.
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    virtual HRESULT GetMemberName(std::int32_t index, BSTR* name) = 0;
    // S_OK and the index of the first member called name; S_FALSE and -1 when none.
    virtual HRESULT FindMember(BSTR name, std::int32_t* index) = 0;

    virtual HRESULT GetString(std::int32_t index, BSTR* value) = 0;
    virtual HRESULT GetBoolean(std::int32_t index, VARIANT_BOOL* value) = 0;
    // A number with an integral value in the int32 range.
    virtual HRESULT GetInteger(std::int32_t index, std::int32_t* value) = 0;
    // A number; null reads as NaN.
    virtual HRESULT GetDouble(std::int32_t index, double* value) = 0;
    // A number of milliseconds since 1970-01-01, or a "YYYY-MM-DDTHH:MM:SS" text.
    virtual HRESULT GetDate(std::int32_t index, DATE* value) = 0;
    // A new reader on the value at index.
    virtual HRESULT GetReader(std::int32_t index, IJSONReader** reader) = 0;

    // The typed-object read: the object at index read as an object of the class registered for
    // typeName (RegisterJsonType) through its IJSONObject. *kind (may be null) gets the value's
    // kind. DISP_E_TYPEMISMATCH for a value that is no object, CLASS_E_CLASSNOTAVAILABLE for an
    // unknown type name.
    virtual HRESULT
    ReadObject(std::int32_t index, BSTR typeName, std::int32_t* kind, IUnknown** object) = 0;
    // The value at index as a value object (a reader on it).
    virtual HRESULT ReadValue(std::int32_t index, IUnknown** value) = 0;
    // A value object read as an object of the class registered for typeName: an object through
    // its IJSONObject, an array through its IJSONArraySerialize. null for a null value.
    virtual HRESULT ReadObjectFromValue(IUnknown* value, BSTR typeName, IUnknown** object) = 0;
};

// The converter's geometry face.
struct IJSONConverterGeometry : IUnknown
{
    ROVADEL_INTERFACE(IJSONConverterGeometry, ids::kIidJsonConverterGeometry);

    // Writes the spatial reference as a member: {"wkid": code} for a system with an EPSG code,
    // else {"wkt": text}; null for no reference.
    virtual HRESULT
    WriteSpatialReference(IJSONWriter* writer, BSTR name, ISpatialReference* reference) = 0;
    // Writes the geometry as a member (point, multipoint, polyline, polygon, envelope); without
    // skipSpatialReference its own spatial reference is written inside it.
    virtual HRESULT WriteGeometry(IJSONWriter* writer,
                                  BSTR name,
                                  IGeometry* geometry,
                                  VARIANT_BOOL skipSpatialReference) = 0;
    // Reads a spatial reference from a reader on its object.
    virtual HRESULT ReadSpatialReference(IJSONReader* reader, ISpatialReference** reference) = 0;
    // Reads a geometry from a reader on its object; its kind follows its members ("x", "points",
    // "paths", "rings", "xmin"). reference (may be null) is given to it unless it carries its own.
    virtual HRESULT
    ReadGeometry(IJSONReader* reader, ISpatialReference* reference, IGeometry** geometry) = 0;
};

// The converter's options face.
struct IJSONConverterOptions : IUnknown
{
    ROVADEL_INTERFACE(IJSONConverterOptions, ids::kIidJsonConverterOptions);

    // Takes the options the converter writes with (the writer is not kept): "returnZ" (z values
    // of Z-aware geometries; default false) and "returnM" (measures of M-aware geometries;
    // default true), each through its boolean conversion. Null options restore the defaults.
    virtual HRESULT SetOptions(IJSONWriter* writer, IPropertySet* options) = 0;
};

// Records that typeName is read as objects of clsid by the typed reads; E_INVALIDARG for an empty
// name.
HRESULT RegisterJsonType(const char16_t* typeName, REFCLSID clsid);
HRESULT UnregisterJsonType(const char16_t* typeName);
} // namespace rovadel::host
