/*
 * Generates the texts of directions from string generators registered beforehand. One generator
 * class keeps a collection of strings per text key, the other a single string per resource key;
 * both resolve a resource key through the group to a string id and ask the factory for its
 * generator. AddCollection must run for a text key before strings or expressions are added to it.
 * Strings that come out empty are dropped at generation.
 */
#include "config/CDirConfigFormattingI.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "language/CDirTextGeneratorI.h"
#include "language/CLngStringGeneratorI.h"
#include "language/CLngStringI.h"
#include "language/CLngTextGenFactoryI.h"
#include "language/CLngTextIm.h"

#include <utility>

namespace
{

// A null object, a null text and "" all count as no text.
bool HasText(const CMyUnkPtr<CLngStringI>& string)
{
    if (!string)
        return false;
    const char16_t* text = string->GetText();
    return text != nullptr && *text != 0;
}

} // namespace

CDirStringGeneratorColl::~CDirStringGeneratorColl() = default;

void CDirStringGeneratorColl::Add(const CMyUnkPtr<CLngStringGeneratorI>& generator,
                                  std::uint32_t tag)
{
    SEntry entry;
    entry.generator = generator;
    entry.tag = tag;
    m_entries.Add(std::move(entry));
}

// The strings keep the order in which their generators were added. When none has text the caller
// still gets a text object, with a count of 0.
void CDirStringGeneratorColl::Generate(void* callerData, CMyUnkPtr<CLngTextI>& text)
{
    CMyUnkPtr<CLngTextIm> built = MakeMyUnk<CLngTextIm>();
    for (std::int32_t i = 0; i < m_entries.GetSize(); ++i)
    {
        const SEntry& entry = m_entries[i];
        CMyUnkPtr<CLngStringI> string;
        entry.generator->Generate(callerData, string);
        if (HasText(string))
            built->Add(entry.tag, string);
    }
    // Assigned last, so a generator that throws leaves the caller's text as it was.
    text = std::move(built);
}

// ---------------------------------------------------------------------------------------------

CDirTextGeneratorImpl::CDirTextGeneratorImpl(CMyUnkPtr<CDirConfigGroupI> group,
                                             CMyUnkPtr<CDirConfigResourceI> resources,
                                             CMyUnkPtr<CLngTextGenFactoryI> factory) noexcept
    : m_group(std::move(group)), m_resources(std::move(resources)), m_factory(std::move(factory))
{
}

CDirTextGeneratorImpl::~CDirTextGeneratorImpl() { m_collections.RemoveAll(); }

// Calling this again for a key returns the same collection with its strings kept. The reference is
// to the collection object, not to the map's slot.
CDirStringGeneratorColl& CDirTextGeneratorImpl::AddCollection(std::uint32_t textKey)
{
    CMyUnkPtr<CDirStringGeneratorColl>& collection = m_collections[textKey];
    if (!collection)
        collection = MakeMyUnk<CDirStringGeneratorColl>();
    return *collection;
}

// Unlike AddCollection this never creates: a key that was not set up fails the Ensure.
CDirStringGeneratorColl& CDirTextGeneratorImpl::FindCollection(std::uint32_t textKey)
{
    CMyUnkPtr<CDirStringGeneratorColl>* collection = m_collections.FindValue(textKey);
    Ensure(collection != nullptr && *collection);
    return **collection;
}

// The generator is made before the collection is looked up, so an expression the factory refuses
// adds nothing.
void CDirTextGeneratorImpl::AddExpression(std::uint32_t textKey, const char16_t* expression)
{
    CMyUnkPtr<CLngStringGeneratorI> generator;
    Ensure(m_factory && m_factory->CreateExpressionStringGenerator(expression, generator) &&
           generator);
    FindCollection(textKey).Add(generator, kDirExpressionStringTag);
}

// Three outcomes: the group lacks the resource (known is 0, nothing happens), the factory lacks
// the token (known is 0, nothing is added), or the generator is added under tag and known is 1.
void CDirTextGeneratorImpl::AddString(std::uint32_t textKey,
                                      std::uint32_t resourceKey,
                                      std::uint32_t tag,
                                      std::uint32_t& known)
{
    // Written first: a resource the group lacks is no known string either.
    known = 0;
    const char16_t* id = nullptr;
    if (!m_group || m_group->GetResource(resourceKey, id) == 0)
        return;
    known = m_factory && m_factory->HasToken(id) ? 1u : 0u;
    CMyUnkPtr<CLngStringGeneratorI> generator;
    if (known != 0)
        Ensure(m_factory->CreateStringGenerator(id, generator) && generator);
    // Looked up even when the string is not known, so a missing AddCollection shows up whatever
    // the configuration contains.
    CDirStringGeneratorColl& collection = FindCollection(textKey);
    if (known != 0)
        collection.Add(generator, tag);
}

// False means that textKey has no collection; a collection whose strings are all empty still
// returns true.
bool CDirTextGeneratorImpl::GenerateText(std::uint32_t textKey,
                                         void* callerData,
                                         CMyUnkPtr<CLngTextI>& text)
{
    CMyUnkPtr<CDirStringGeneratorColl>* collection = m_collections.FindValue(textKey);
    if (collection == nullptr || !*collection)
        return false;
    (*collection)->Generate(callerData, text);
    return true;
}

// ---------------------------------------------------------------------------------------------

CDirTextStringGeneratorImpl::CDirTextStringGeneratorImpl(
    CMyUnkPtr<CDirConfigGroupI> group, CMyUnkPtr<CLngTextGenFactoryI> factory) noexcept
    : m_group(std::move(group)), m_factory(std::move(factory))
{
}

CDirTextStringGeneratorImpl::~CDirTextStringGeneratorImpl() { m_strings.RemoveAll(); }

// Here an unknown token still leaves an entry, one without a generator, which GenerateString
// treats like a missing one. A resource the group lacks leaves the map alone.
void CDirTextStringGeneratorImpl::AddString(std::uint32_t resourceKey,
                                            std::uint32_t tag,
                                            std::uint32_t& known)
{
    known = 0;
    const char16_t* id = nullptr;
    if (!m_group || m_group->GetResource(resourceKey, id) == 0)
        return;
    known = m_factory && m_factory->HasToken(id) ? 1u : 0u;
    SEntry entry;
    entry.tag = tag;
    if (known != 0)
        Ensure(m_factory->CreateStringGenerator(id, entry.generator) && entry.generator);
    // Replaces an earlier entry of the same resourceKey, so the last call decides both the
    // generator and the tag.
    m_strings[resourceKey] = std::move(entry);
}

bool CDirTextStringGeneratorImpl::GenerateString(std::uint32_t resourceKey,
                                                 void* callerData,
                                                 CMyUnkPtr<CLngStringI>& string,
                                                 std::uint32_t& tag)
{
    const SEntry* entry = m_strings.FindValue(resourceKey);
    if (entry == nullptr || !entry->generator)
        return false;
    // Generated into a local first, so string and tag change only when there is text to return.
    CMyUnkPtr<CLngStringI> generated;
    entry->generator->Generate(callerData, generated);
    if (!HasText(generated))
        return false;
    string = std::move(generated);
    tag = entry->tag;
    return true;
}
