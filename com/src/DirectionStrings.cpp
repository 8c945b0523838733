/*
 * Keeps an array of texts and an array of their types in step while they are filled, read, loaded
 * from a stream and carried through XML. Adding undoes the text when its type is refused, and
 * indexed reads share one bounds check. Stream loads replace one array at a time, while the XML
 * reader works on a copy of the pair and assigns it at the end. Copying a DirectionStrings copies
 * references only, so the copies share their arrays and a change made inside an array shows in all
 * of them.
 */
#include "DirectionStrings.h"

#include "ResultPersistence.h"
#include "com/ClassIds.h"
#include "com/NameTables.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"
#include "platform/qm/Stream.h"
#include "platform/win/Crt.h"

namespace rovadel::com
{
namespace
{
// Writing and reading use the same constants, so a changed name also stops elements saved under
// the old one from being found.
constexpr ConstBstr kStrings(u"Strings");
constexpr ConstBstr kStringTypes(u"StringTypes");
constexpr ConstBstr kArrayOfString(u"ArrayOfString");

// The object of the child element at index, read as an "ArrayOfString" unless it records a
// registered type of its own.
HRESULT ReadStringArrayObject(IXMLSerializeData* data, std::int32_t index, ComPtr<IUnknown>& object)
{
    return data->GetObject(index, kTovuNamespace, kArrayOfString, object.Put());
}
// Whether array is held and empty.
template <class I> bool IsEmptyArray(const ComPtr<I>& array)
{
    // A missing array or a failed count answers false, so such an array is not taken for one that
    // can be filled in place.
    std::int32_t count = -1;
    return array && SUCCEEDED(array->get_Count(&count)) && count == 0;
}

// Holds the object the stream holds in place of what holder held, filled in place when fillEmpty
// and holder holds an empty array of its class; empty on failure.
template <class I> HRESULT LoadHeld(ComPtr<I>& holder, IStream* stream, bool fillEmpty)
{
    ComPtr<IPersistStream> target;
    // target takes a reference of its own, which keeps the empty array alive when holder lets go
    // of it below. Otherwise target stays null and there is nothing to fill.
    if (fillEmpty && IsEmptyArray(holder))
        holder.As(target);
    holder.Reset();
    const HRESULT hr = LoadObjectInto(target.Get(), holder.Put(), stream);
    // A failed load may have put an object into holder already, so it is released here.
    if (FAILED(hr))
        holder.Reset();
    return hr;
}

// Element index of array (a string or integer array) into *element, checked against its count.
template <class Array, class Value>
HRESULT GetChecked(Array* array, std::int32_t index, Value* element)
{
    if (element == nullptr)
        return E_POINTER;
    *element = Value{};
    if (array == nullptr)
        return E_UNEXPECTED;
    // The count is that of the array being read, so texts and types are each bounded by their own
    // length. With 3 elements, indexes 0 to 2 pass.
    std::int32_t count = 0;
    const HRESULT hr = array->get_Count(&count);
    if (FAILED(hr))
        return hr;
    if (index < 0 || index >= count)
        return E_INVALIDARG;
    return array->get_Element(index, element);
}
} // namespace

HRESULT InitDirectionStrings(ComPtr<host::IStringArray>& holder, REFCLSID clsid)
{
    return CreateRunningObject(clsid, holder);
}

HRESULT InitDirectionStringTypes(ComPtr<host::IIntegerArray>& holder)
{
    return CreateRunningObject(host::ids::CLSID_IntegerArray, holder);
}

// Gives up these two references only; arrays shared with a copy of the pair live on there.
void FreeDirectionStrings(DirectionStrings& strings)
{
    strings.StringTypes.Reset();
    strings.Strings.Reset();
}

HRESULT AddDirectionString(DirectionStrings& strings, BSTR text, std::int32_t type)
{
    if (!strings.Strings || !strings.StringTypes)
        return E_UNEXPECTED;
    try
    {
        HRESULT hr = strings.Strings->Add(text);
        if (FAILED(hr))
            return hr;
        hr = strings.StringTypes->Add(type);
        if (FAILED(hr))
        {
            // The text just added is the last one: if there were 3 before, the count is now 4 and
            // index 3 is removed. The answer stays the refusal of the type, whatever Remove
            // returns.
            std::int32_t count = 0;
            if (SUCCEEDED(strings.Strings->get_Count(&count)) && count > 0)
                strings.Strings->Remove(count - 1);
        }
        return hr;
    }
    catch (...)
    {
        crt::fpreset();
        return E_FAIL;
    }
}

HRESULT GetDirectionStringCount(const DirectionStrings& strings, std::int32_t* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    // The texts alone give the count; StringTypes is not consulted.
    return strings.Strings ? strings.Strings->get_Count(count) : E_UNEXPECTED;
}

HRESULT GetDirectionString(const DirectionStrings& strings, std::int32_t index, BSTR* text)
{
    return GetChecked(strings.Strings.Get(), index, text);
}

HRESULT
GetDirectionStringType(const DirectionStrings& strings, std::int32_t index, std::int32_t* type)
{
    return GetChecked(strings.StringTypes.Get(), index, type);
}

HRESULT LoadDirectionStrings(DirectionStrings& strings, IStream* stream, bool fillEmpty)
{
    return LoadHeld(strings.Strings, stream, fillEmpty);
}

HRESULT LoadDirectionStringTypes(DirectionStrings& strings, IStream* stream, bool fillEmpty)
{
    return LoadHeld(strings.StringTypes, stream, fillEmpty);
}

bool DirectionStringsAreEmpty(const DirectionStrings& strings)
{
    return IsEmptyArray(strings.Strings) && IsEmptyArray(strings.StringTypes);
}

// The const covers the two references and not the arrays behind them, so everyone sharing the
// arrays sees them emptied.
void EmptyDirectionStrings(const DirectionStrings& strings)
{
    if (strings.Strings)
        strings.Strings->RemoveAll();
    if (strings.StringTypes)
        strings.StringTypes->RemoveAll();
}

HRESULT SerializeDirectionStrings(const DirectionStrings& strings, IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            HRESULT hr = S_OK;
            if (strings.Strings)
            {
                hr = data->AddObject(kStrings, strings.Strings.Get());
                if (FAILED(hr))
                    return hr;
            }
            if (!strings.StringTypes)
                return S_OK;
            ComPtr<host::IStringArray> names;
            hr = CreateRunningObject(CLSID_RVDirectionsStringTypeArray, names);
            if (FAILED(hr))
                return hr;
            std::int32_t count = 0;
            hr = strings.StringTypes->get_Count(&count);
            // Names are added in the order of the types, so name i belongs to text i. The first
            // failure ends the loop and is answered after it.
            for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
            {
                std::int32_t type = 0;
                hr = strings.StringTypes->get_Element(i, &type);
                if (SUCCEEDED(hr))
                    hr = names->Add(BstrOwner(DirectionStringTypeName(type)));
            }
            if (FAILED(hr))
                return hr;
            // Added only when all names are in place, so a failure on the way leaves no partial
            // "StringTypes" in data, though "Strings" may already be there.
            return data->AddObject(kStringTypes, names.Get());
        });
}

HRESULT DeserializeDirectionStrings(DirectionStrings& strings, IXMLSerializeData* data)
{
    if (data == nullptr)
        return E_POINTER;
    return RunAtBoundary(
        [&]
        {
            // The copy shares the arrays of strings. Below, its references are replaced and the
            // arrays themselves left alone, so an early return leaves the caller's pair unchanged.
            DirectionStrings read = strings;
            std::int32_t index = -1;
            HRESULT hr = S_OK;
            if (FindElement(data, kStrings, index))
            {
                ComPtr<IUnknown> object;
                hr = ReadStringArrayObject(data, index, object);
                if (FAILED(hr))
                    return hr;
                read.Strings = object.As<host::IStringArray>();
            }
            if (FindElement(data, kStringTypes, index))
            {
                ComPtr<IUnknown> object;
                hr = ReadStringArrayObject(data, index, object);
                if (FAILED(hr))
                    return hr;
                ComPtr<host::IStringArray> names = object.As<host::IStringArray>();
                if (!names)
                    return E_FAIL;
                // The types go into a new array, because filling the one held would change the
                // caller's pair before the read is known to succeed.
                ComPtr<host::IIntegerArray> types;
                hr = InitDirectionStringTypes(types);
                std::int32_t count = 0;
                if (SUCCEEDED(hr))
                    hr = names->get_Count(&count);
                for (std::int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
                {
                    BstrOwner name;
                    hr = names->get_Element(i, name.Put());
                    // An unknown name still adds an entry, which keeps the later types level with
                    // their texts.
                    if (SUCCEEDED(hr))
                        hr = types->Add(DirectionStringTypeFromName(name.Text()));
                }
                if (FAILED(hr))
                    return hr;
                read.StringTypes = types;
            }
            // The single point where the caller's pair changes, reached after both reads have
            // succeeded or found no element.
            strings = read;
            return S_OK;
        });
}
} // namespace rovadel::com
