#pragma once

// XMLArray and XMLObjectArray: the template behind the array classes (ArrayClasses.h). An array is
// an ordered list of elements behind one array interface, in pointer-size slots on the C heap,
// persisted as a stream, as XML and as JSON, and answering the host's document-version questions.
//
//   XMLArray<ArrayInterface, BSTR, Class>                 texts (the host's IStringArray)
//   XMLObjectArray<ArrayInterface, IElement, Class>       counted references to IElement objects
//
// Class, the concrete final class, gives kClassId and kDescription (its construction values).
// What differs per element kind are the virtual element operations (WriteElementXML ...
// ReleaseElement); their defaults are the kind's (detail::TextElements, detail::ObjectElements).
//
// Buffer rules, in slots of 8 bytes:
// - a new array has 8 slots; an array emptied by RemoveAll has none until the next insert;
// - a full buffer of c slots grows into a new one of max(8, (c + 1) * 3 / 2) slots;
// - a read of n elements first reserves (8n + 71) bytes rounded down to a multiple of 64 below 129
//   elements, else (8n + 1031) rounded down to a multiple of 1024; nothing for n <= 0, and a
//   stream's count only after it was checked against what the stream can still hold;
// - after a removal, when count + 128 < capacity and count * 3 / 2 < capacity, the buffer is
//   reallocated to the read reserve of the count (kept as it is when the heap refuses).
//
// Reads (Load, Deserialize, ReadArray) build a new list and take it only when the whole form was
// read: a failing read answers the reader's error and leaves the array as it was. Object elements
// are never null: Add and Insert refuse null with E_POINTER, and a read that gives none fails.

#include "ResultPersistence.h"
#include "com/ResultArrays.h"
#include "com/Unknown.h"
#include "host/Json.h"
#include "platform/com/AutomationOwners.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutParams.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace rovadel::com
{
// The construction values of an array class.
struct XMLArrayDescription
{
    // XML type and namespace of one element.
    const char16_t* elementTypeName;
    const char16_t* elementNamespace;
    // Namespace of the array's own type; empty: the element namespace.
    const char16_t* typeNamespace;
    // Name under which each element is written; empty: the element type name.
    const char16_t* elementXmlName;
    // The oldest document version the array can be written to.
    std::int32_t minimumVersion;
};

// The heap the element slots live on: the C heap for the classes of the module (a test may give one
// that refuses).
struct SlotHeap
{
    void* (*allocate)(std::size_t bytes);
    void* (*reallocate)(void* block, std::size_t bytes);
    void (*release)(void* block);
};
inline constexpr SlotHeap kProcessHeap = {
    [](std::size_t bytes) { return std::malloc(bytes); },
    [](void* block, std::size_t bytes) { return std::realloc(block, bytes); },
    [](void* block) { std::free(block); },
};

namespace detail
{
// The names the element operations write and read elements under.
struct ElementNames
{
    BstrOwner typeName;
    BstrOwner ns;
    BstrOwner xmlName;
};

// The names of an array class: its elements' and its own XML type with its namespace.
struct ArrayNames
{
    // Throws std::bad_alloc.
    explicit ArrayNames(const XMLArrayDescription& d)
    {
        const std::u16string_view xmlName =
            *d.elementXmlName != u'\0' ? d.elementXmlName : d.elementTypeName;
        *element.typeName.Put() = NewBstr(d.elementTypeName);
        *element.ns.Put() = NewBstr(d.elementNamespace);
        *element.xmlName.Put() = NewBstr(xmlName);
        *typeNamespace.Put() =
            NewBstr(*d.typeNamespace != u'\0' ? d.typeNamespace : d.elementNamespace);
        // "ArrayOf" and the element name with its first letter upper-cased (the names are ASCII).
        std::u16string arrayName = u"ArrayOf";
        arrayName += xmlName;
        char16_t& first = arrayName[7];
        if (first >= u'a' && first <= u'z')
            first = static_cast<char16_t>(first - u'a' + u'A');
        *typeName.Put() = NewBstr(arrayName);
    }

    ElementNames element;
    BstrOwner typeName;
    BstrOwner typeNamespace;
};

// Element slots on the C heap with the sizes of the buffer rules. It only holds the slots; the
// array releases the elements.
template <class Element> class ElementBuffer
{
    static_assert(std::is_pointer_v<Element> && sizeof(Element) == 8, "a slot is 8 bytes");

  public:
    static constexpr std::int32_t kMaxSlots = std::numeric_limits<std::int32_t>::max();

    explicit ElementBuffer(const SlotHeap& heap) noexcept : m_heap(heap) {}
    ElementBuffer(const ElementBuffer&) = delete;
    ElementBuffer& operator=(const ElementBuffer&) = delete;
    ~ElementBuffer() { Free(); }

    // Bytes reserved for a read of n >= 0 elements.
    static constexpr std::uint64_t ReserveBytes(std::uint64_t n) noexcept
    {
        return n < 129 ? (8 * n + 71) / 64 * 64 : (8 * n + 1031) / 1024 * 1024;
    }

    std::int32_t Count() const noexcept { return m_count; }
    std::int32_t Capacity() const noexcept { return m_capacity; }
    Element operator[](std::int32_t index) const noexcept { return m_slots[index]; }

    // Gives an empty buffer `slots` slots; false when the heap refuses (the buffer stays as it
    // was).
    bool Allocate(std::int64_t slots) noexcept
    {
        assert(m_count == 0);
        if (slots <= 0 || slots > kMaxSlots)
            return false;
        auto* block = static_cast<Element*>(m_heap.allocate(static_cast<std::size_t>(slots) * 8));
        if (block == nullptr)
            return false;
        Free();
        m_slots = block;
        m_capacity = static_cast<std::int32_t>(slots);
        return true;
    }

    // The read reserve of an empty buffer for n elements: nothing for n <= 0; none when the heap
    // refuses, so that the inserts grow the buffer as elements arrive.
    void Reserve(std::int64_t n) noexcept
    {
        if (n > 0)
            Allocate(static_cast<std::int64_t>(ReserveBytes(static_cast<std::uint64_t>(n)) / 8));
    }

    // Puts element before index (0 <= index <= count). E_OUTOFMEMORY when a full buffer cannot
    // grow: nothing is stored.
    HRESULT Insert(std::int32_t index, Element element) noexcept
    {
        assert(index >= 0 && index <= m_count);
        if (m_count == kMaxSlots)
            return E_OUTOFMEMORY;
        const auto at = static_cast<std::size_t>(index);
        const auto after = static_cast<std::size_t>(m_count - index);
        if (m_count == m_capacity)
        {
            const std::int64_t slots = std::min<std::int64_t>(
                kMaxSlots, std::max<std::int64_t>(8, (std::int64_t{m_capacity} + 1) * 3 / 2));
            auto* grown =
                static_cast<Element*>(m_heap.allocate(static_cast<std::size_t>(slots) * 8));
            if (grown == nullptr)
                return E_OUTOFMEMORY;
            if (m_count != 0)
            {
                std::memcpy(grown, m_slots, at * 8);
                std::memcpy(grown + at + 1, m_slots + at, after * 8);
            }
            Free();
            m_slots = grown;
            m_capacity = static_cast<std::int32_t>(slots);
        }
        else if (after != 0)
        {
            std::memmove(m_slots + at + 1, m_slots + at, after * 8);
        }
        m_slots[at] = element;
        ++m_count;
        return S_OK;
    }

    // Puts element in place of slot index and answers the element it held.
    Element Replace(std::int32_t index, Element element) noexcept
    {
        Element old = m_slots[index];
        m_slots[index] = element;
        return old;
    }

    // Takes element index out (0 <= index < count) and answers it; then shrinks by the rule.
    Element RemoveAt(std::int32_t index) noexcept
    {
        assert(index >= 0 && index < m_count);
        Element removed = m_slots[index];
        const auto at = static_cast<std::size_t>(index);
        std::memmove(m_slots + at, m_slots + at + 1,
                     static_cast<std::size_t>(m_count - index - 1) * 8);
        --m_count;
        if (m_count + 128 < m_capacity && std::int64_t{m_count} * 3 / 2 < m_capacity)
        {
            const std::uint64_t bytes = ReserveBytes(static_cast<std::uint64_t>(m_count));
            if (void* block = m_heap.reallocate(m_slots, bytes))
            {
                m_slots = static_cast<Element*>(block);
                m_capacity = static_cast<std::int32_t>(bytes / 8);
            }
        }
        return removed;
    }

    void Swap(ElementBuffer& other) noexcept
    {
        assert(&m_heap == &other.m_heap);
        std::swap(m_slots, other.m_slots);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }

  private:
    void Free() noexcept
    {
        if (m_slots != nullptr)
            m_heap.release(m_slots);
        m_slots = nullptr;
    }

    const SlotHeap& m_heap;
    Element* m_slots = nullptr;
    std::int32_t m_count = 0;
    std::int32_t m_capacity = 0;
};

// Texts: BSTR copies. A null text is kept as it is.
struct TextElements
{
    // The least bytes a text takes in a stream (its count).
    static constexpr std::uint32_t kMinStreamBytes = 4;
    static constexpr bool kRefusesNull = false;

    static HRESULT
    WriteXML(const ElementNames& names, IXMLSerializeData* data, BSTR element) noexcept
    {
        return data->AddString(names.xmlName, element);
    }
    static HRESULT ReadXML(const ElementNames&,
                           IXMLSerializeData* data,
                           std::int32_t index,
                           BSTR* element) noexcept
    {
        return data->GetString(index, element);
    }
    // An empty text has no stream form here: E_INVALIDARG, as for a null stream.
    static HRESULT Save(IStream* stream, std::int32_t, BSTR element) noexcept
    {
        if (stream == nullptr || SysStringLen(element) == 0)
            return E_INVALIDARG;
        return WriteStringLen(element, SysStringLen(element), stream);
    }
    static HRESULT Load(IStream* stream, BSTR* element) noexcept
    {
        if (stream == nullptr)
            return E_POINTER;
        BSTR text = nullptr;
        if (FAILED(ReadString(&text, stream)))
            return E_FAIL;
        if (text == nullptr && (text = SysAllocStringLen(u"", 0)) == nullptr)
            return E_OUTOFMEMORY;
        *element = text;
        return S_OK;
    }
    static HRESULT WriteJSON(const ElementNames&, host::IJSONWriter*, BSTR) noexcept
    {
        return E_NOTIMPL;
    }
    static HRESULT ReadJSON(const ElementNames&, host::IJSONReader*, std::int32_t, BSTR*) noexcept
    {
        return E_NOTIMPL;
    }
    static HRESULT Copy(BSTR element, BSTR* copy) noexcept
    {
        if (element == nullptr)
        {
            *copy = nullptr;
            return S_OK;
        }
        *copy = SysAllocStringLen(element, SysStringLen(element));
        return *copy == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    static void Release(BSTR element) noexcept { SysFreeString(element); }
};

// Objects: counted references to I.
template <class I> struct ObjectElements
{
    // The least bytes an object takes in a stream (its class id).
    static constexpr std::uint32_t kMinStreamBytes = 16;
    static constexpr bool kRefusesNull = true;

    static HRESULT WriteXML(const ElementNames& names, IXMLSerializeData* data, I* element) noexcept
    {
        return data->AddObject(names.xmlName, element);
    }
    static HRESULT ReadXML(const ElementNames& names,
                           IXMLSerializeData* data,
                           std::int32_t index,
                           I** element) noexcept
    {
        ComPtr<IUnknown> object;
        const HRESULT hr = data->GetObject(index, names.ns, names.typeName, object.Put());
        return FAILED(hr) ? hr : Take(object, element);
    }
    static HRESULT Save(IStream* stream, std::int32_t clearDirty, I* element) noexcept
    {
        if (stream == nullptr)
            return E_POINTER;
        return SaveObject(element, stream, clearDirty);
    }
    static HRESULT Load(IStream* stream, I** element) noexcept
    {
        if (stream == nullptr)
            return E_POINTER;
        ComPtr<IUnknown> object;
        const HRESULT hr = LoadObject(object.PutVoid(), IidOf<IUnknown>(), stream);
        return FAILED(hr) ? hr : Take(object, element);
    }
    // An element that writes itself as a JSON object or array is written so; any other is left
    // out.
    static HRESULT WriteJSON(const ElementNames&, host::IJSONWriter* writer, I* element) noexcept
    {
        ComPtr<host::IJSONObject> object;
        ComPtr<host::IJSONArraySerialize> array;
        const bool isObject = SUCCEEDED(QueryInterfaceAs(element, object.Put()));
        if (!isObject && FAILED(QueryInterfaceAs(element, array.Put())))
            return S_OK;
        ComPtr<host::IJSONWriter2> writer2;
        HRESULT hr = QueryInterfaceAs(writer, writer2.Put());
        if (FAILED(hr))
            return hr;
        return isObject ? writer2->WriteObject(nullptr, element)
                        : writer2->WriteArray(nullptr, element);
    }
    // The object at index by the element type's registered JSON class: read as an object, else
    // read as a value and converted.
    static HRESULT ReadJSON(const ElementNames& names,
                            host::IJSONReader* reader,
                            std::int32_t index,
                            I** element) noexcept
    {
        ComPtr<IUnknown> object;
        std::int32_t kind = -1;
        if (FAILED(reader->ReadObject(index, names.typeName, &kind, object.Put())))
        {
            ComPtr<IUnknown> value;
            if (FAILED(reader->ReadValue(index, value.Put())) ||
                FAILED(reader->ReadObjectFromValue(value.Get(), names.typeName, object.Put())))
                return E_FAIL;
        }
        return Take(object, element);
    }
    static HRESULT Copy(I* element, I** copy) noexcept
    {
        element->AddRef();
        *copy = element;
        return S_OK;
    }
    static void Release(I* element) noexcept { element->Release(); }

    // The element interface of a read object; E_FAIL for none.
    static HRESULT Take(const ComPtr<IUnknown>& object, I** element) noexcept
    {
        if (!object)
            return E_FAIL;
        return object->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(element));
    }
};

template <class Element> struct ElementKindOf
{
    using Type = ObjectElements<std::remove_pointer_t<Element>>;
};
template <> struct ElementKindOf<BSTR>
{
    using Type = TextElements;
};
} // namespace detail

template <class ArrayInterface, class Element, class Class, class... Extra>
class XMLArray : public UnknownObject<ArrayInterface,
                                      IXMLSerialize,
                                      host::IJSONArraySerialize,
                                      IPersistStream,
                                      IDocumentVersionSupport,
                                      IXMLVersionSupport,
                                      Extra...>
{
    using Base = UnknownObject<ArrayInterface,
                               IXMLSerialize,
                               host::IJSONArraySerialize,
                               IPersistStream,
                               IDocumentVersionSupport,
                               IXMLVersionSupport,
                               Extra...>;
    using Kind = typename detail::ElementKindOf<Element>::Type;

  public:
    // The version of the stream form.
    static constexpr std::int16_t kStreamVersion = 1;
    // The most slots a stream read reserves when the stream cannot tell how much it holds.
    static constexpr std::int32_t kBlindReserve = 4096;

    const char16_t* GetClassName() override { return u"ARRAY_INTERFACE"; }
    HRESULT GetClassID(CLSID* classId) override { return CopyClassId(Class::kClassId, classId); }

    // The slots the buffer has now (the buffer rules are tested by it).
    std::int32_t Capacity() const noexcept { return m_elements.Capacity(); }

    // --- the array interface ---
    HRESULT get_Count(std::int32_t* count) override { return PutOut(count, m_elements.Count()); }

    HRESULT get_Element(std::int32_t index, Element* element) override
    {
        if (element == nullptr)
            return E_POINTER;
        *element = nullptr;
        if (!IsIndex(index))
            return E_INVALIDARG;
        return CopyElement(m_elements[index], element);
    }

    HRESULT Remove(std::int32_t index) override
    {
        if (!IsIndex(index))
            return E_INVALIDARG;
        ReleaseElement(m_elements.RemoveAt(index));
        m_dirty = true;
        return S_OK;
    }

    HRESULT RemoveAll() override
    {
        Elements removed(*this);
        removed.buffer.Swap(m_elements);
        m_dirty = true;
        return S_OK;
    }

    HRESULT Add(Element element) override { return Insert(-1, element); }

    HRESULT Insert(std::int32_t index, Element element) override
    {
        if (Kind::kRefusesNull && element == nullptr)
            return E_POINTER;
        if (index == -1)
            index = m_elements.Count();
        if (index < 0 || index > m_elements.Count())
            return E_INVALIDARG;
        Element copy{};
        HRESULT hr = CopyElement(element, &copy);
        if (FAILED(hr))
            return hr;
        hr = m_elements.Insert(index, copy);
        if (FAILED(hr))
        {
            ReleaseElement(copy);
            return hr;
        }
        m_dirty = true;
        return S_OK;
    }

    // --- IPersistStream ---
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }

    // int16 version (1), int32 count, then each element; written whatever the stream's document
    // version. The first failure is answered; clearDirty marks a complete save.
    HRESULT Save(IStream* stream, std::int32_t clearDirty) override
    {
        if (stream == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                HRESULT hr = QmStreamWriteValue(stream, kStreamVersion);
                if (SUCCEEDED(hr))
                    hr = QmStreamWriteValue(stream, m_elements.Count());
                for (std::int32_t i = 0; SUCCEEDED(hr) && i < m_elements.Count(); ++i)
                    hr = SaveElement(stream, clearDirty, m_elements[i]);
                if (SUCCEEDED(hr) && clearDirty != 0)
                    m_dirty = false;
                return hr;
            });
    }

    // A version above 1 gives E_FAIL before anything else is read; a count that is negative or
    // more than the stream can hold gives E_FAIL before anything is reserved.
    HRESULT Load(IStream* stream) override
    {
        if (stream == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                std::int16_t version = 0;
                std::int32_t count = 0;
                HRESULT hr = ReadFormVersion(stream, kStreamVersion, version);
                if (SUCCEEDED(hr))
                    hr = QmStreamReadValue(stream, count);
                if (SUCCEEDED(hr))
                    hr = QmStreamCheckCount(stream, count, Kind::kMinStreamBytes);
                if (FAILED(hr))
                    return hr;
                std::uint64_t remaining = 0;
                const bool known = SUCCEEDED(QmStreamGetRemaining(stream, &remaining));
                hr = ReadElements(count, known ? count : std::min(count, kBlindReserve),
                                  [&](std::int32_t, Element* element)
                                  { return LoadElement(stream, element); });
                if (SUCCEEDED(hr))
                    m_dirty = false;
                return hr;
            });
    }

    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    // --- IXMLSerialize ---
    HRESULT Serialize(IXMLSerializeData* data) override
    {
        if (data == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                HRESULT hr = data->put_TypeName(m_names.typeName);
                if (SUCCEEDED(hr) && !m_names.typeNamespace.IsEmpty())
                    hr = data->put_TypeNamespaceURI(m_names.typeNamespace);
                for (std::int32_t i = 0; SUCCEEDED(hr) && i < m_elements.Count(); ++i)
                    hr = WriteElementXML(data, m_elements[i]);
                return hr;
            });
    }

    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        if (data == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                std::int32_t count = 0;
                HRESULT hr = data->get_Count(&count);
                if (SUCCEEDED(hr))
                    hr = ReadElements(count, count,
                                      [&](std::int32_t index, Element* element)
                                      { return ReadElementXML(data, index, element); });
                if (SUCCEEDED(hr))
                    m_dirty = true;
                return hr;
            });
    }

    // --- IDocumentVersionSupport, IXMLVersionSupport ---
    HRESULT IsSupportedAtVersion(std::int32_t version, VARIANT_BOOL* supported) override
    {
        return PutOut<VARIANT_BOOL>(
            supported, version < Class::kDescription.minimumVersion ? VARIANT_FALSE : VARIANT_TRUE);
    }

    HRESULT ConvertToSupportedObject(std::int32_t, IUnknown** converted) override
    {
        return PutOut<IUnknown*>(converted, nullptr);
    }

    HRESULT GetMinNamespace(BSTR* uri) override
    {
        return PutText(uri,
                       XmlNamespaceUtil::MapVersionToNamespace(Class::kDescription.minimumVersion));
    }

    // --- IJSONArraySerialize ---
    HRESULT WriteArray(host::IJSONWriter* writer) override
    {
        if (writer == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                HRESULT hr = S_OK;
                for (std::int32_t i = 0; SUCCEEDED(hr) && i < m_elements.Count(); ++i)
                    hr = WriteElementJSON(writer, m_elements[i]);
                return hr;
            });
    }

    // DISP_E_TYPEMISMATCH for a reader on a value that is no array.
    HRESULT ReadArray(host::IJSONReader* reader) override
    {
        if (reader == nullptr)
            return E_POINTER;
        return RunAtBoundary(
            [&]
            {
                // Only an array: the count of any other value (an object's members) is no count
                // of elements.
                std::int32_t kind = -1;
                HRESULT hr = reader->GetKind(-1, &kind);
                if (SUCCEEDED(hr) && kind != host::kJsonArray)
                    hr = DISP_E_TYPEMISMATCH;
                std::int32_t count = 0;
                if (SUCCEEDED(hr))
                    hr = reader->get_Count(&count);
                if (SUCCEEDED(hr))
                    hr = ReadElements(count, count,
                                      [&](std::int32_t index, Element* element)
                                      { return ReadElementJSON(reader, index, element); });
                if (SUCCEEDED(hr))
                    m_dirty = true;
                return hr;
            });
    }

  protected:
    // The construction values of Class; the first 8 slots from heap. Throws std::bad_alloc.
    explicit XMLArray(const SlotHeap& heap = kProcessHeap)
        : m_heap(heap), m_names(ClassNames()), m_elements(heap)
    {
        if (!m_elements.Allocate(8))
            throw std::bad_alloc();
    }

    // Releases the elements through the virtual ReleaseElement, which a destructor cannot reach.
    void FinalRelease() override
    {
        Elements released(*this);
        released.buffer.Swap(m_elements);
    }

    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IidOf<IPersist>())
            return Unknown::AnswerFace(static_cast<IPersistStream*>(this), ppv);
        return Base::InternalQueryInterface(riid, ppv);
    }

    // --- element operations ---
    virtual HRESULT WriteElementXML(IXMLSerializeData* data, Element element)
    {
        return Kind::WriteXML(m_names.element, data, element);
    }
    virtual HRESULT ReadElementXML(IXMLSerializeData* data, std::int32_t index, Element* element)
    {
        return Kind::ReadXML(m_names.element, data, index, element);
    }
    virtual HRESULT SaveElement(IStream* stream, std::int32_t clearDirty, Element element)
    {
        return Kind::Save(stream, clearDirty, element);
    }
    virtual HRESULT LoadElement(IStream* stream, Element* element)
    {
        return Kind::Load(stream, element);
    }
    virtual HRESULT WriteElementJSON(host::IJSONWriter* writer, Element element)
    {
        return Kind::WriteJSON(m_names.element, writer, element);
    }
    virtual HRESULT ReadElementJSON(host::IJSONReader* reader, std::int32_t index, Element* element)
    {
        return Kind::ReadJSON(m_names.element, reader, index, element);
    }
    virtual void InitElement(Element* slot) { *slot = nullptr; }
    virtual HRESULT CopyElement(Element element, Element* copy)
    {
        return Kind::Copy(element, copy);
    }
    virtual void ReleaseElement(Element element) { Kind::Release(element); }

    // put_Element of an array interface that has it: a copy of element in place of element index,
    // the old one released. E_INVALIDARG unless 0 <= index < count.
    HRESULT PutElement(std::int32_t index, Element element)
    {
        if (!IsIndex(index))
            return E_INVALIDARG;
        if (Kind::kRefusesNull && element == nullptr)
            return E_POINTER;
        Element copy{};
        const HRESULT hr = CopyElement(element, &copy);
        if (FAILED(hr))
            return hr;
        ReleaseElement(m_elements.Replace(index, copy));
        m_dirty = true;
        return S_OK;
    }

    bool IsIndex(std::int32_t index) const noexcept
    {
        return index >= 0 && index < m_elements.Count();
    }
    Element ElementAt(std::int32_t index) const noexcept { return m_elements[index]; }

  private:
    // A list being read, or elements taken out: released through the array's hook when it goes.
    class Elements
    {
      public:
        explicit Elements(XMLArray& owner) noexcept : buffer(owner.m_heap), m_owner(owner) {}
        Elements(const Elements&) = delete;
        Elements& operator=(const Elements&) = delete;
        ~Elements()
        {
            for (std::int32_t i = 0; i < buffer.Count(); ++i)
                m_owner.ReleaseElement(buffer[i]);
        }

        detail::ElementBuffer<Element> buffer;

      private:
        XMLArray& m_owner;
    };

    // Reads count elements, readOne(index, &element) each, into a new list with reserve slots
    // reserved, and takes it in place of the elements held (which are released) once all were
    // read. The first failure is answered; the elements read until then are released.
    template <class ReadOne>
    HRESULT ReadElements(std::int32_t count, std::int32_t reserve, ReadOne&& readOne)
    {
        Elements read(*this);
        read.buffer.Reserve(reserve);
        for (std::int32_t i = 0; i < count; ++i)
        {
            Element element{};
            InitElement(&element);
            HRESULT hr = readOne(i, &element);
            if (SUCCEEDED(hr))
                hr = Append(read, element);
            if (FAILED(hr))
                return hr;
        }
        Take(read);
        return S_OK;
    }

    // Appends an element read, which the list then owns; on failure it is released.
    HRESULT Append(Elements& list, Element element)
    {
        const HRESULT hr = Kind::kRefusesNull && element == nullptr
                               ? E_FAIL
                               : list.buffer.Insert(list.buffer.Count(), element);
        if (FAILED(hr) && element != nullptr)
            ReleaseElement(element);
        return hr;
    }

    // Takes a whole list read in place of the elements held, which go with the list.
    void Take(Elements& list) noexcept { m_elements.Swap(list.buffer); }

    // The names of Class, made once for all its arrays. Throws std::bad_alloc.
    static const detail::ArrayNames& ClassNames()
    {
        static const detail::ArrayNames names(Class::kDescription);
        return names;
    }

    const SlotHeap& m_heap;
    const detail::ArrayNames& m_names;
    detail::ElementBuffer<Element> m_elements;
    bool m_dirty = false;
};

// XMLArray over counted references to IElement, with IXMLObjectArrayImpl.
template <class ArrayInterface, class IElement, class Class>
class XMLObjectArray : public XMLArray<ArrayInterface, IElement*, Class, IXMLObjectArrayImpl>
{
    using Base = XMLArray<ArrayInterface, IElement*, Class, IXMLObjectArrayImpl>;

  public:
    HRESULT get_Object(std::int32_t index, IUnknown** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (!this->IsIndex(index))
            return E_INVALIDARG;
        IElement* element = this->ElementAt(index);
        element->AddRef();
        *object = element;
        return S_OK;
    }

  protected:
    explicit XMLObjectArray(const SlotHeap& heap = kProcessHeap) : Base(heap) {}
};
} // namespace rovadel::com
