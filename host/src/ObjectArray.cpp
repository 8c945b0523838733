#include "host/ObjectArray.h"

#include "CreatableClasses.h"
#include "InlineVector.h"
#include "host/ComObject.h"
#include "platform/com/Boundary.h"
#include "platform/com/ClassFactory.h"

#include <cstddef>
#include <limits>
#include <utility>

namespace rovadel::host
{
namespace
{
class ObjectArrayObject final : public ComObject<IObjectArray>
{
  public:
    HRESULT get_Count(std::int32_t* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = static_cast<std::int32_t>(m_elements.size());
        return S_OK;
    }

    HRESULT get_Element(std::int32_t index, IUnknown** element) override
    {
        if (element == nullptr)
            return E_POINTER;
        *element = nullptr;
        if (!IsElement(index))
            return E_INVALIDARG;
        return m_elements[static_cast<std::size_t>(index)].CopyTo(element);
    }

    HRESULT Add(IUnknown* element) override
    {
        return Insert(static_cast<std::int32_t>(m_elements.size()), element);
    }

    HRESULT Insert(std::int32_t index, IUnknown* element) override
    {
        if (element == nullptr)
            return E_POINTER;
        if (index < 0 || static_cast<std::size_t>(index) > m_elements.size())
            return E_INVALIDARG;
        // Counts are int32 on the interface: an array never grows past what they can tell.
        if (m_elements.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return E_OUTOFMEMORY;
        return rovadel::com::RunAtBoundary(
            [&]
            {
                m_elements.insert(m_elements.begin() + index, ComPtr<IUnknown>(element));
                return S_OK;
            });
    }

    HRESULT Remove(std::int32_t index) override
    {
        if (!IsElement(index))
            return E_INVALIDARG;
        // Released after the array is consistent again: the element's destructor may call back.
        ComPtr<IUnknown> removed = std::move(m_elements[static_cast<std::size_t>(index)]);
        m_elements.erase(m_elements.begin() + index);
        return S_OK;
    }

    HRESULT RemoveAll() override
    {
        Elements removed;
        removed.swap(m_elements);
        return S_OK;
    }

  protected:
    const CLSID& ObjectClassId() const noexcept override { return ids::CLSID_ObjectArray; }

  private:
    bool IsElement(std::int32_t index) const noexcept
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_elements.size();
    }

    // A direction's two events inline.
    using Elements = detail::InlineVector<ComPtr<IUnknown>, 2>;
    Elements m_elements;
};

HRESULT CreateArray(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    return rovadel::com::RunAtBoundary([&] { return NewObjectArray()->QueryInterface(riid, ppv); });
}

constexpr detail::CreatableClass kClasses[] = {
    {&ids::CLSID_ObjectArray, u"Host.Array", CreateArray},
};
} // namespace

HRESULT RegisterArrayClasses() { return detail::RegisterMissingClasses(kClasses); }

void UnregisterArrayClasses() { detail::UnregisterClasses(kClasses); }

ComPtr<IObjectArray> NewObjectArray()
{
    return ComPtr<IObjectArray>(MakeObject<ObjectArrayObject>().Get());
}
} // namespace rovadel::host
