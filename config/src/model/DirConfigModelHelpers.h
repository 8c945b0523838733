#pragma once

// Building blocks shared by the configuration model's implementations: item lists, keyed texts
// and the out-parameter conventions of the getters.

#include "core/CMyArray.h"
#include "core/CMyIntMap.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

namespace rovadel::config::detail
{

// Answers the text and 1 when it is not empty; else the empty text and 0.
inline std::uint32_t TextIfNotEmpty(const CMyString& text, const char16_t*& out) noexcept
{
    out = text.GetText();
    return text.IsEmpty() ? 0u : 1u;
}

// Copies a held reference into an out pair; answers 1 when it was not empty.
template <class T> std::uint32_t CopyReference(const CMyUnkPtr<T>& held, CMyUnkPtr<T>& out) noexcept
{
    out.Assign(held);
    return out ? 1u : 0u;
}

// Copies the reference a lookup found (null when none) into an out pair; answers 1 when one was
// found and it is not empty, else empties the pair and answers 0.
template <class T> std::uint32_t CopyFound(const CMyUnkPtr<T>* held, CMyUnkPtr<T>& out) noexcept
{
    if (held == nullptr)
    {
        out.Release();
        return 0;
    }
    return CopyReference(*held, out);
}

// The text a lookup found (null when none) and 1, or the empty text and 0.
inline std::uint32_t TextFound(const CMyString* held, const char16_t*& out) noexcept
{
    out = held != nullptr ? held->GetText() : u"";
    return held != nullptr ? 1u : 0u;
}

// Counted items in document order. Reading outside the list gives an empty reference, so that an
// index computed elsewhere can never read past the items.
template <class ItemI> class CDirItemList
{
  public:
    std::uint32_t GetCount() const noexcept
    {
        return static_cast<std::uint32_t>(m_items.GetSize());
    }
    void GetItem(std::int32_t index, CMyUnkPtr<ItemI>& out) const noexcept
    {
        if (index < 0 || index >= m_items.GetSize())
        {
            out.Release();
            return;
        }
        out.Assign(m_items[index]);
    }
    const CMyUnkPtr<ItemI>* Find(std::int32_t index) const noexcept
    {
        return index < 0 || index >= m_items.GetSize() ? nullptr : &m_items[index];
    }
    std::int32_t Add(const CMyUnkPtr<ItemI>& item) { return m_items.Add(item); }
    void Clear() noexcept { m_items.RemoveAll(); }
    const CMyUnkPtr<ItemI>* begin() const noexcept { return m_items.begin(); }
    const CMyUnkPtr<ItemI>* end() const noexcept { return m_items.end(); }

  private:
    CMyArray<CMyUnkPtr<ItemI>> m_items;
};

// A list node: the count and item getters of interface I over a CDirItemList.
template <class I, class ItemI> class CDirConfigListIm : public I
{
  public:
    std::uint32_t GetCount() override { return m_items.GetCount(); }
    void GetItem(std::int32_t index, CMyUnkPtr<ItemI>& item) override
    {
        m_items.GetItem(index, item);
    }
    void AddItem(const CMyUnkPtr<ItemI>& item) { m_items.Add(item); }

  protected:
    CDirItemList<ItemI> m_items;
};

// Texts under u32 keys (parameters, resources). A key present with an empty text is found.
class CDirKeyedTexts
{
  public:
    // Enters text under key, replacing a held one.
    void Set(std::uint32_t key, const char16_t* text) { m_texts[key] = text; }
    // The text under key, or the empty text and 0.
    std::uint32_t Lookup(std::uint32_t key, const char16_t*& out) const noexcept
    {
        return TextFound(m_texts.FindValue(key), out);
    }
    std::uint32_t GetCount() const noexcept { return m_texts.GetCount(); }

  private:
    CMyIntMap<CMyString> m_texts;
};

} // namespace rovadel::config::detail
