// Document-version namespaces and the XML type registry.

#include "platform/qm/XmlSerialize.h"

#include "platform/com/Boundary.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace
{
// Index = document version.
constexpr const char16_t* kNamespaces[] = {
    c_xml_ns_tovu_92,  c_xml_ns_tovu_92,  c_xml_ns_tovu_92,  c_xml_ns_tovu_93,  c_xml_ns_tovu_10,
    c_xml_ns_tovu_101, c_xml_ns_tovu_102, c_xml_ns_tovu_103, c_xml_ns_tovu_104, c_xml_ns_tovu,
};
// MapVersionToNamespace indexes the table with versions up to tovuKovalaVersionCurrent, so the
// table needs exactly one row more than that value. Adding a version without adding its row stops
// the build here instead of reading past the end.
static_assert(std::size(kNamespaces) == tovuKovalaVersionCurrent + 1);

// Folds only A to Z. Other characters, accented letters included, have to match exactly.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

// Hashes and compares the (namespace, type name) keys by views, so that a look-up copies no
// text.
struct TypeKeyHash
{
    using is_transparent = void;
    using View = std::pair<std::u16string_view, std::u16string_view>;

    // Stored keys own their strings and look-up keys are views. Hashing both as u16string_view
    // gives equal text the same hash, which a transparent find depends on.
    template <class Key> std::size_t operator()(const Key& key) const
    {
        const std::hash<std::u16string_view> hash;
        const std::size_t name = hash(key.second);
        // The name's hash is mixed in with shifts, so the two halves do not play the same part: a
        // pair and its swapped twin generally hash differently.
        return name ^ (hash(key.first) + 0x9E3779B97F4A7C15ULL + (name << 6) + (name >> 2));
    }
};
struct TypeKeyEqual
{
    using is_transparent = void;

    template <class A, class B> bool operator()(const A& a, const B& b) const
    {
        // Names first: types of one namespace differ only there, so a mismatch shows sooner.
        return Same(a.second, b.second) && Same(a.first, b.first);
    }

    // Compared as bytes: char16_t's own comparison goes unit by unit.
    static bool Same(std::u16string_view a, std::u16string_view b)
    {
        // An empty view may carry a null data(), which memcmp must not be given even for zero
        // bytes.
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
    }
};

struct TypeRegistry
{
    // Guards types; registering, unregistering and finding each hold it for the whole access.
    std::mutex mutex;
    // The keys own their text, so a caller's views need not outlive the registration.
    std::unordered_map<std::pair<std::u16string, std::u16string>, CLSID, TypeKeyHash, TypeKeyEqual>
        types;
};

TypeRegistry& Types()
{
    // Never destroyed: libraries unregister their types from static destructors.
    static TypeRegistry* registry = new TypeRegistry();
    return *registry;
}
} // namespace

HRESULT XmlNamespaceUtil::GetDocumentNamespace(IXMLSerializeData* data, BSTR* uri)
{
    if (uri == nullptr)
        return E_POINTER;
    *uri = nullptr;
    // Checked after the output is cleared, so a null data still leaves *uri null.
    if (data == nullptr)
        return E_POINTER;
    return data->get_DocumentNamespace(uri);
}

// A null or unknown namespace counts as the current version. Where several versions share a
// namespace, as 0 to 2 do, the downward scan returns the highest of them within its range.
tovuKovalaVersion XmlNamespaceUtil::MapNamespaceToVersion(const OLECHAR* uri)
{
    if (uri == nullptr)
        return tovuKovalaVersionCurrent;
    const std::u16string_view text(uri);
    // Newest first, as documents mostly are: the namespaces differ in more than case.
    for (std::int32_t version = tovuKovalaVersionCurrent; version >= tovuKovalaVersion92; --version)
        if (EqualIgnoringCase(text, kNamespaces[version]))
            return static_cast<tovuKovalaVersion>(version);
    return tovuKovalaVersionCurrent;
}

// Clamps instead of failing, so the result is never taken from outside the table: -1 gives
// c_xml_ns_tovu_92, and a version above the current one gives c_xml_ns_tovu.
const char16_t* XmlNamespaceUtil::MapVersionToNamespace(std::int32_t version)
{
    if (version < 0)
        return c_xml_ns_tovu_92;
    if (version > tovuKovalaVersionCurrent)
        return c_xml_ns_tovu;
    return kNamespaces[version];
}

namespace qm
{
HRESULT RegisterXmlType(std::u16string_view ns, std::u16string_view typeName, REFCLSID clsid)
{
    // Only the type name is required; an empty namespace is a valid half of the key.
    if (typeName.empty())
        return E_INVALIDARG;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            TypeRegistry& registry = Types();
            const std::lock_guard lock(registry.mutex);
            // Assignment through operator[] replaces the CLSID of a pair already present, so the
            // last registration wins.
            registry.types[{std::u16string(ns), std::u16string(typeName)}] = clsid;
        });
}

HRESULT UnregisterXmlType(std::u16string_view ns, std::u16string_view typeName)
{
    return rovadel::com::RunAtBoundary(
        [&]
        {
            TypeRegistry& registry = Types();
            const std::lock_guard lock(registry.mutex);
            // S_FALSE tells that the pair was not registered, which still counts as success to a
            // SUCCEEDED test.
            return registry.types.erase({std::u16string(ns), std::u16string(typeName)}) != 0
                       ? S_OK
                       : S_FALSE;
        });
}

// An unknown type gives S_FALSE, a success code, with *clsid left at GUID_NULL. Callers have to
// compare with S_OK or test the CLSID, as SUCCEEDED alone does not tell found from missing.
HRESULT FindXmlType(std::u16string_view ns, std::u16string_view typeName, CLSID* clsid)
{
    if (clsid == nullptr)
        return E_POINTER;
    *clsid = GUID_NULL;
    return rovadel::com::RunAtBoundary(
        [&]
        {
            TypeRegistry& registry = Types();
            const std::lock_guard lock(registry.mutex);
            const auto it = registry.types.find(TypeKeyHash::View(ns, typeName));
            if (it == registry.types.end())
                return S_FALSE;
            *clsid = it->second;
            return S_OK;
        });
}
} // namespace qm
