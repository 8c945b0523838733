// The string array and the integer array, with their stream and XML forms.

#include "host/ValueArrays.h"

#include "AutomationOwners.h"
#include "CreatableClasses.h"
#include "InlineVector.h"
#include "host/ComObject.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutParams.h"
#include "platform/com/Stream.h"
#include "platform/qm/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

namespace rovadel::host
{
namespace
{
// The stream form's version.
constexpr std::int16_t kStreamVersion = 1;

std::u16string TextOf(BSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

// The XML names of the arrays and their elements, made once.
constexpr com::ConstBstr kTovuNamespace(c_xml_ns_tovu);
constexpr com::ConstBstr kStringArrayType(u"ArrayOfString");
constexpr com::ConstBstr kStringElement(u"String");
constexpr com::ConstBstr kIntegerArrayType(u"ArrayOfInt");
constexpr com::ConstBstr kIntegerElement(u"Int");

// What differs between the two arrays.
struct StringTraits
{
    using Interface = IStringArray;
    using Element = std::u16string;
    using In = BSTR;
    using Out = BSTR;
    // An event's one text, a direction's first, inline.
    using Elements = detail::InlineVector<Element, 1>;
    static constexpr const CLSID* kClass = &ids::CLSID_StringArray;
    static constexpr const auto& kTypeName = kStringArrayType;
    static constexpr const auto& kElementName = kStringElement;
    // The least bytes one element takes in a stream (an empty text's count).
    static constexpr std::uint32_t kMinBytes = 4;

    static Element From(BSTR value) { return TextOf(value); }
    static HRESULT Hand(const Element& value, BSTR* out) { return com::PutText(out, value); }
    static void Clear(BSTR* out) { *out = nullptr; }
    static HRESULT Save(IStream* stream, const Element& value)
    {
        return WriteStringLen(value.data(), static_cast<std::uint32_t>(value.size()), stream);
    }
    static HRESULT SaveAll(IStream* stream, const Elements& values)
    {
        HRESULT hr = S_OK;
        for (std::size_t i = 0; SUCCEEDED(hr) && i < values.size(); ++i)
            hr = Save(stream, values[i]);
        return hr;
    }
    static HRESULT LoadAll(IStream* stream, std::int32_t count, Elements& values)
    {
        values.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i)
        {
            Element element{};
            const HRESULT hr = Load(stream, element);
            if (FAILED(hr))
                return hr;
            values.push_back(std::move(element));
        }
        return S_OK;
    }
    static HRESULT Load(IStream* stream, Element& value) { return ReadStringText(value, stream); }
    static HRESULT Write(IXMLSerializeData* data, const Element& value)
    {
        return data->AddString(kElementName, detail::BstrOwner(value));
    }
    static HRESULT Read(IXMLSerializeData* data, std::int32_t index, Element& value)
    {
        detail::BstrOwner text;
        const HRESULT hr = data->GetString(index, text.Put());
        value = text.View();
        return hr;
    }
};

struct IntegerTraits
{
    using Interface = IIntegerArray;
    using Element = std::int32_t;
    using In = std::int32_t;
    using Out = std::int32_t;
    // A direction's text types inline.
    using Elements = detail::InlineVector<Element, 4>;
    static constexpr const CLSID* kClass = &ids::CLSID_IntegerArray;
    static constexpr const auto& kTypeName = kIntegerArrayType;
    static constexpr const auto& kElementName = kIntegerElement;
    static constexpr std::uint32_t kMinBytes = 4;

    static Element From(std::int32_t value) { return value; }
    static HRESULT Hand(const Element& value, std::int32_t* out) { return com::PutOut(out, value); }
    static void Clear(std::int32_t* out) { *out = 0; }
    // The values one after another, in one call into the stream.
    static HRESULT SaveAll(IStream* stream, const Elements& values)
    {
        return values.empty() ? S_OK
                              : QmStreamWrite(stream, values.data(),
                                              static_cast<ULONG>(values.size() * sizeof(Element)));
    }
    // Read in chunks, so that a count the stream could not check against its length holds memory
    // only for the values that arrive.
    static HRESULT LoadAll(IStream* stream, std::int32_t count, Elements& values)
    {
        constexpr std::size_t kChunk = 16384;
        const auto total = static_cast<std::size_t>(count);
        for (std::size_t done = 0; done < total;)
        {
            const std::size_t chunk = std::min(total - done, kChunk);
            values.resize(done + chunk);
            const HRESULT hr = QmStreamRead(stream, values.data() + done,
                                            static_cast<ULONG>(chunk * sizeof(Element)));
            if (FAILED(hr))
                return hr;
            done += chunk;
        }
        return S_OK;
    }
    static HRESULT Write(IXMLSerializeData* data, const Element& value)
    {
        return data->AddInteger(kElementName, value);
    }
    static HRESULT Read(IXMLSerializeData* data, std::int32_t index, Element& value)
    {
        return data->GetInteger(index, &value);
    }
};

template <class Traits>
class ValueArray final : public ComObject<typename Traits::Interface, IPersistStream, IXMLSerialize>
{
    using Element = typename Traits::Element;
    using Elements = typename Traits::Elements;

  public:
    HRESULT get_Count(std::int32_t* count) override
    {
        return com::PutOut(count, static_cast<std::int32_t>(m_elements.size()));
    }

    HRESULT get_Element(std::int32_t index, typename Traits::Out* element) override
    {
        if (element == nullptr)
            return E_POINTER;
        Traits::Clear(element);
        if (!IsElement(index))
            return E_INVALIDARG;
        return Traits::Hand(m_elements[static_cast<std::size_t>(index)], element);
    }

    HRESULT put_Element(std::int32_t index, typename Traits::In element) override
    {
        if (!IsElement(index))
            return E_INVALIDARG;
        return com::RunAtBoundary(
            [&]
            {
                m_elements[static_cast<std::size_t>(index)] = Traits::From(element);
                m_dirty = true;
            });
    }

    HRESULT Remove(std::int32_t index) override
    {
        if (!IsElement(index))
            return E_INVALIDARG;
        m_elements.erase(m_elements.begin() + index);
        m_dirty = true;
        return S_OK;
    }

    HRESULT RemoveAll() override
    {
        m_elements.clear();
        m_dirty = true;
        return S_OK;
    }

    HRESULT Add(typename Traits::In element) override { return Insert(-1, element); }

    HRESULT Insert(std::int32_t index, typename Traits::In element) override
    {
        const auto count = static_cast<std::int32_t>(m_elements.size());
        if (index == -1)
            index = count;
        if (index < 0 || index > count)
            return E_INVALIDARG;
        if (count == std::numeric_limits<std::int32_t>::max())
            return E_OUTOFMEMORY;
        return com::RunAtBoundary(
            [&]
            {
                m_elements.insert(m_elements.begin() + index, Traits::From(element));
                m_dirty = true;
            });
    }

    // IPersistStream
    HRESULT GetClassID(CLSID* clsid) override { return com::PutOut(clsid, *Traits::kClass); }
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }

    HRESULT Load(IStream* stream) override
    {
        if (stream == nullptr)
            return E_POINTER;
        return com::RunAtBoundary(
            [&]
            {
                std::int16_t version = 0;
                std::int32_t count = 0;
                HRESULT hr = QmStreamReadValue(stream, version);
                if (FAILED(hr))
                    return hr;
                if (version != kStreamVersion)
                    return E_FAIL;
                hr = QmStreamReadValue(stream, count);
                if (SUCCEEDED(hr))
                    hr = QmStreamCheckCount(stream, count, Traits::kMinBytes);
                if (FAILED(hr))
                    return hr;
                Elements read;
                hr = Traits::LoadAll(stream, count, read);
                if (FAILED(hr))
                    return hr;
                m_elements = std::move(read);
                m_dirty = false;
                return S_OK;
            });
    }

    HRESULT Save(IStream* stream, std::int32_t clearDirty) override
    {
        if (stream == nullptr)
            return E_POINTER;
        HRESULT hr = QmStreamWriteValues(stream, kStreamVersion,
                                         static_cast<std::int32_t>(m_elements.size()));
        if (SUCCEEDED(hr))
            hr = Traits::SaveAll(stream, m_elements);
        if (SUCCEEDED(hr) && clearDirty != 0)
            m_dirty = false;
        return hr;
    }

    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (size == nullptr)
            return E_POINTER;
        std::uint64_t bytes = 6;
        for (const Element& element : m_elements)
            bytes += Traits::kMinBytes + SizeOf(element);
        size->QuadPart = bytes;
        return S_OK;
    }

    // IXMLSerialize
    HRESULT Serialize(IXMLSerializeData* data) override
    {
        if (data == nullptr)
            return E_POINTER;
        return com::RunAtBoundary(
            [&]
            {
                HRESULT hr = data->put_TypeName(Traits::kTypeName);
                if (SUCCEEDED(hr))
                    hr = data->put_TypeNamespaceURI(kTovuNamespace);
                for (std::size_t i = 0; SUCCEEDED(hr) && i < m_elements.size(); ++i)
                    hr = Traits::Write(data, m_elements[i]);
                return hr;
            });
    }

    HRESULT Deserialize(IXMLSerializeData* data) override
    {
        if (data == nullptr)
            return E_POINTER;
        return com::RunAtBoundary(
            [&]
            {
                std::int32_t count = 0;
                HRESULT hr = data->get_Count(&count);
                if (FAILED(hr))
                    return hr;
                Elements read;
                for (std::int32_t i = 0; i < count; ++i)
                {
                    Element element{};
                    hr = Traits::Read(data, i, element);
                    if (FAILED(hr))
                        return hr;
                    read.push_back(std::move(element));
                }
                m_elements = std::move(read);
                m_dirty = true;
                return S_OK;
            });
    }

  protected:
    const CLSID& ObjectClassId() const noexcept override { return *Traits::kClass; }

    void* FindInterface(REFIID iid) noexcept override
    {
        if (void* p =
                ComObject<typename Traits::Interface, IPersistStream, IXMLSerialize>::FindInterface(
                    iid))
            return p;
        return this->template Offer<IPersist, IPersistStream>(iid);
    }

  private:
    static std::uint64_t SizeOf(const std::u16string& text) { return 2 * text.size(); }
    static std::uint64_t SizeOf(std::int32_t) { return 0; }

    bool IsElement(std::int32_t index) const noexcept
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_elements.size();
    }

    Elements m_elements;
    bool m_dirty = false;
};

constexpr detail::CreatableClass kClasses[] = {
    {&ids::CLSID_StringArray, u"Host.StringArray", detail::CreateNew<ValueArray<StringTraits>>},
    {&ids::CLSID_IntegerArray, u"Host.IntegerArray", detail::CreateNew<ValueArray<IntegerTraits>>},
};
} // namespace

HRESULT RegisterValueArrayClasses()
{
    HRESULT hr = detail::RegisterMissingClasses(kClasses);
    if (SUCCEEDED(hr))
        hr = qm::RegisterXmlType(c_xml_ns_tovu, StringTraits::kTypeName.Text(),
                                 ids::CLSID_StringArray);
    if (SUCCEEDED(hr))
        hr = qm::RegisterXmlType(c_xml_ns_tovu, IntegerTraits::kTypeName.Text(),
                                 ids::CLSID_IntegerArray);
    return hr;
}

void UnregisterValueArrayClasses()
{
    qm::UnregisterXmlType(c_xml_ns_tovu, StringTraits::kTypeName.Text());
    qm::UnregisterXmlType(c_xml_ns_tovu, IntegerTraits::kTypeName.Text());
    detail::UnregisterClasses(kClasses);
}
} // namespace rovadel::host
