#pragma once

// One language's strings and lookup mappings, and one lookup mapping.

#include "config/CDirConfigResourceI.h"
#include "core/CMyStrMap.h"
#include "core/XmlTree.h"
#include "model/DirConfigModelHelpers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CDirConfigResourceIm : public CDirConfigResourceI
{
  public:
    const char16_t* GetId() override;
    const char16_t* GetDescription() override;
    std::uint32_t IsDefault() override;
    std::uint32_t GetString(const char16_t* id, const char16_t*& text) override;
    std::uint32_t GetLookupMapping(const char16_t* id, CMyUnkPtr<CDirConfigMapI>& map) override;

    void SetId(const char16_t* id);
    void SetDescription(const char16_t* description);
    void SetDefault(std::uint32_t isDefault) noexcept;
    // Each replaces an entry held under the same id.
    void SetString(const char16_t* id, const char16_t* text);
    // Room for count strings more, so that setting them grows nothing.
    void ReserveStrings(std::size_t count);
    // Keeps the tree of the resource's file for the resource's life: the strings set from then
    // on are held where the tree holds them (ids and texts of the tree, or texts of static
    // storage), not copied.
    void KeepTree(std::unique_ptr<QXML::CXmlTreeReader> tree) noexcept;
    void SetLookupMapping(const char16_t* id, const CMyUnkPtr<CDirConfigMapI>& map);

  private:
    // The strings by id, compared exactly: a language has hundreds, set once when its file is
    // read, so their ids and texts are kept in blocks freed with the resource rather than each in
    // a block of its own. A text stays where it is when its id is set again.
    class CStrings
    {
      public:
        // With inPlace, id and text are held as they are: they must live as long as the strings.
        void Set(const char16_t* id, const char16_t* text, bool inPlace = false);
        // The text held under id; null when there is none.
        const char16_t* Find(const char16_t* id) const noexcept;
        // Room for count entries more.
        void Reserve(std::size_t count);

      private:
        struct SEntry
        {
            const char16_t* id = nullptr;
            const char16_t* text = nullptr;
            std::uint32_t hash = 0;
            std::uint32_t units = 0; // of the id, without its NUL
        };
        const char16_t* Keep(const char16_t* text);
        // Moves the entries into a table of size entries (a power of two, more than twice the
        // entries).
        void Rehash(std::size_t size);

        std::vector<SEntry> m_entries; // open addressing, a power of two long
        std::size_t m_count = 0;
        std::vector<std::unique_ptr<char16_t[]>> m_blocks;
        char16_t* m_next = nullptr;
        std::size_t m_left = 0;
    };

    std::uint32_t m_default = 0;
    CMyString m_id;
    CMyString m_description;
    CStrings m_strings;
    std::unique_ptr<QXML::CXmlTreeReader> m_tree;
    CMyStrMap<CMyUnkPtr<CDirConfigMapI>> m_mappings;
};

class CDirConfigMapIm : public CDirConfigMapI
{
  public:
    std::uint32_t GetCount() override;
    const char16_t* GetValue(std::int32_t index) override;
    std::uint32_t FindKey(const char16_t* key, std::uint32_t& index) override;
    std::uint32_t GetDefaultValue(const char16_t*& value) override;

    void AddPair(const char16_t* key, const char16_t* value);
    void SetDefaultValue(const char16_t* value);

  private:
    CMyArray<CMyString> m_keysAndValues; // key 0, value 0, key 1, value 1, ...
    std::uint32_t m_hasDefault = 0;
    CMyString m_defaultValue;
};
