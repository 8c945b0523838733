/*
 * Stores the strings and lookup mappings of one language and answers lookups by id. The strings
 * are in an open-addressing hash table; their ids and texts are copied into shared blocks or, once
 * KeepTree has handed over a tree, pointed to where they are. KeepTree therefore has to come
 * before the SetString calls that rely on it. A lookup mapping is a flat list of pairs searched in
 * order, with an optional default that the caller asks for separately.
 */
#include "model/CDirConfigResourceIm.h"

#include "core/Utf16Text.h"

#include <algorithm>
#include <cstring>

using rovadel::config::detail::CopyFound;

namespace
{

// h = h * 33 + c over the units of a text (null: the empty text), and its length in units, in
// one pass.
struct SIdKey
{
    std::uint32_t hash;
    std::uint32_t units;
};

// For the text ab the steps give 0 * 33 + 97 = 97, then 97 * 33 + 98 = 3299, with 2 units.
// Overflow wraps, as the arithmetic is unsigned.
SIdKey KeyOf(const char16_t* text) noexcept
{
    std::uint32_t h = 0;
    const char16_t* p = text != nullptr ? text : u"";
    const char16_t* const start = p;
    for (; *p != 0; ++p)
        h = h * 33u + static_cast<std::uint32_t>(*p);
    return {h, static_cast<std::uint32_t>(p - start)};
}

// A null text as the empty text.
const char16_t* OrEmpty(const char16_t* text) noexcept { return text != nullptr ? text : u""; }

} // namespace

void CDirConfigResourceIm::CStrings::Set(const char16_t* id, const char16_t* text, bool inPlace)
{
    const SIdKey key = KeyOf(id);
    // Keeps the table at most half full, so a probe always meets an empty entry and ends. With 64
    // entries, the 33rd id makes 2 * 33 = 66 and the table grows to 128. The check comes before
    // the search, so setting a known id again can grow it too.
    if (2 * (m_count + 1) > m_entries.size())
        Rehash(std::max<std::size_t>(64, 2 * m_entries.size()));
    const std::size_t mask = m_entries.size() - 1;
    const char16_t* const wanted = id != nullptr ? id : u"";
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask)
    {
        SEntry& entry = m_entries[i];
        if (entry.id == nullptr)
        {
            // The text first: if memory fails for the id, the entry is not half made.
            const char16_t* const kept = inPlace ? OrEmpty(text) : Keep(text);
            entry.id = inPlace ? wanted : Keep(wanted);
            entry.text = kept;
            entry.hash = key.hash;
            entry.units = key.units;
            ++m_count;
            return;
        }
        if (entry.hash == key.hash && entry.units == key.units &&
            std::memcmp(entry.id, wanted, key.units * sizeof(char16_t)) == 0)
        {
            // Only the text pointer changes. A copy made of the old text stays in its block, so a
            // pointer to it from Find can still be read.
            entry.text = inPlace ? OrEmpty(text) : Keep(text);
            return;
        }
    }
}

const char16_t* CDirConfigResourceIm::CStrings::Find(const char16_t* id) const noexcept
{
    // An empty table has no entry to probe, and size() - 1 would wrap to a huge mask.
    if (m_entries.empty())
        return nullptr;
    // Ids are looked up some hundred times a configuration: the hash and length found in one
    // pass sort out nearly every other entry, and the one left is compared as bytes.
    const SIdKey key = KeyOf(id);
    const std::size_t mask = m_entries.size() - 1;
    const char16_t* const wanted = id != nullptr ? id : u"";
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask)
    {
        const SEntry& entry = m_entries[i];
        if (entry.id == nullptr)
            return nullptr;
        if (entry.hash == key.hash && entry.units == key.units &&
            std::memcmp(entry.id, wanted, key.units * sizeof(char16_t)) == 0)
            return entry.text;
    }
}

const char16_t* CDirConfigResourceIm::CStrings::Keep(const char16_t* text)
{
    std::size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    const std::size_t units = length + 1;
    // Opens a new block when the rest of the current one is too short, and that rest is not used
    // again. A text of 5000 units takes 5001 with its NUL and gets a block of just that size.
    if (units > m_left)
    {
        constexpr std::size_t kBlock = 4096;
        const std::size_t size = std::max(units, kBlock);
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(size));
        m_next = m_blocks.back().get();
        m_left = size;
    }
    char16_t* const kept = m_next;
    if (length != 0)
        std::memcpy(kept, text, length * sizeof(char16_t));
    kept[length] = 0;
    m_next += units;
    m_left -= units;
    return kept;
}

void CDirConfigResourceIm::CStrings::Reserve(std::size_t count)
{
    // Set grows the table when it would be half full.
    std::size_t size = std::max<std::size_t>(64, m_entries.size());
    // For 100 strings in an empty table 2 * 101 = 202, so 64 doubles to 128 and then to 256.
    while (2 * (m_count + count + 1) > size)
        size *= 2;
    if (size != m_entries.size())
        Rehash(size);
}

void CDirConfigResourceIm::CStrings::Rehash(std::size_t size)
{
    std::vector<SEntry> entries(size);
    const std::size_t mask = entries.size() - 1;
    // The ids are distinct and their hashes stored, so each entry goes to the next free place
    // without a text being read. The old table is swapped out last, so a failed allocation leaves
    // it whole.
    for (const SEntry& entry : m_entries)
    {
        if (entry.id == nullptr)
            continue;
        std::size_t i = entry.hash & mask;
        while (entries[i].id != nullptr)
            i = (i + 1) & mask;
        entries[i] = entry;
    }
    m_entries.swap(entries);
}

const char16_t* CDirConfigResourceIm::GetId() { return m_id.GetText(); }

const char16_t* CDirConfigResourceIm::GetDescription() { return m_description.GetText(); }

std::uint32_t CDirConfigResourceIm::IsDefault() { return m_default; }

std::uint32_t CDirConfigResourceIm::GetString(const char16_t* id, const char16_t*& text)
{
    const char16_t* const found = m_strings.Find(id);
    text = found != nullptr ? found : u"";
    return found != nullptr ? 1u : 0u;
}

std::uint32_t CDirConfigResourceIm::GetLookupMapping(const char16_t* id,
                                                     CMyUnkPtr<CDirConfigMapI>& map)
{
    return CopyFound(m_mappings.FindValue(id), map);
}

void CDirConfigResourceIm::SetId(const char16_t* id) { m_id = id; }

void CDirConfigResourceIm::SetDescription(const char16_t* description)
{
    m_description = description;
}

void CDirConfigResourceIm::SetDefault(std::uint32_t isDefault) noexcept { m_default = isDefault; }

// Replacing a tree destroys the one held before, along with texts that strings may point to, so a
// resource should get its tree once.
void CDirConfigResourceIm::KeepTree(std::unique_ptr<QXML::CXmlTreeReader> tree) noexcept
{
    m_tree = std::move(tree);
    // Only the tree is needed from now on.
    if (m_tree)
        m_tree->ReleaseBytes();
}

void CDirConfigResourceIm::SetString(const char16_t* id, const char16_t* text)
{
    m_strings.Set(id, text, m_tree != nullptr);
}

void CDirConfigResourceIm::ReserveStrings(std::size_t count) { m_strings.Reserve(count); }

void CDirConfigResourceIm::SetLookupMapping(const char16_t* id,
                                            const CMyUnkPtr<CDirConfigMapI>& map)
{
    m_mappings[id] = map;
}

std::uint32_t CDirConfigMapIm::GetCount()
{
    return static_cast<std::uint32_t>(m_keysAndValues.GetSize() / 2);
}

const char16_t* CDirConfigMapIm::GetValue(std::int32_t index)
{
    if (index < 0 || index >= m_keysAndValues.GetSize() / 2)
        return u"";
    return m_keysAndValues[2 * index + 1].GetText();
}

// The first matching pair wins, so a later duplicate key is never found. On a miss index is left
// as it was.
std::uint32_t CDirConfigMapIm::FindKey(const char16_t* key, std::uint32_t& index)
{
    const char16_t* const wanted = key != nullptr ? key : u"";
    const std::int32_t pairs = m_keysAndValues.GetSize() / 2;
    for (std::int32_t i = 0; i < pairs; ++i)
    {
        if (TextsEqualIgnoringCase(m_keysAndValues[2 * i].GetText(), wanted))
        {
            index = static_cast<std::uint32_t>(i);
            return 1;
        }
    }
    return 0;
}

std::uint32_t CDirConfigMapIm::GetDefaultValue(const char16_t*& value)
{
    value = m_defaultValue.GetText();
    return m_hasDefault;
}

void CDirConfigMapIm::AddPair(const char16_t* key, const char16_t* value)
{
    m_keysAndValues.Add(CMyString(key));
    // Keys and values alternate, so a key without its value would shift the pairs added later; the
    // key is taken out again when adding the value fails.
    try
    {
        m_keysAndValues.Add(CMyString(value));
    }
    catch (...)
    {
        m_keysAndValues.RemoveAt(m_keysAndValues.GetSize() - 1);
        throw;
    }
}

void CDirConfigMapIm::SetDefaultValue(const char16_t* value)
{
    m_defaultValue = value;
    m_hasDefault = 1;
}
