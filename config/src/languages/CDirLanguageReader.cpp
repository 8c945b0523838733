/*
 * Builds a resource object from a language file, given either as a path or as a document loaded
 * earlier. Both entry points reset the parser's errors, find the Language element and pass it to
 * ReadLanguage together with ownership of the tree. From there the readers descend through Strings
 * to single strings and lookup mappings, all writing into the same resource. Nothing is dropped on
 * the way: a failure leaves through every level, and out is not assigned.
 */
#include "languages/CDirLanguageReader.h"

#include "core/CMyUnkWrap.h"
#include "model/CDirConfigResourceIm.h"

#include <utility>

using rovadel::config::detail::ForEachChildElement;
using Scope = CDirConfigDOMParserIm::CPathScope;

namespace
{

// The element's first text, or the empty text when it has none.
const char16_t* OptionalText(const QXML::CXmlElement* element) noexcept
{
    // The empty literal lives as long as the program, so it can be passed on like text from a kept
    // tree, and callers never hand a null text to the resource.
    const char16_t* const text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : u"";
}

} // namespace

CDirLanguageReader::CDirLanguageReader(CDirConfigDOMParserIm& parser) noexcept : m_parser(parser) {}

void CDirLanguageReader::ReadLanguageFile(const char16_t* path,
                                          std::uint32_t isDefault,
                                          CMyUnkPtr<CDirConfigResourceI>& out)
{
    m_parser.ResetErrors();
    // Owns the tree that root and language point into, so it has to stay alive until the reading
    // is done.
    DirConfigDocumentHolder holder;
    QXML::CXmlElement* root = m_parser.LoadDocument(path, holder);
    QXML::CXmlElement* language = nullptr;
    m_parser.FindChildElement(root, u"Language", language);
    // Moving the holder leaves the language pointer usable, because the tree now belongs to
    // ReadLanguage's parameter or to the resource.
    ReadLanguage(language, isDefault, out, std::move(holder));
}

void CDirLanguageReader::ReadLanguageFile(SDirConfigLoadedDocument document,
                                          std::uint32_t isDefault,
                                          CMyUnkPtr<CDirConfigResourceI>& out)
{
    m_parser.ResetErrors();
    QXML::CXmlElement* root = m_parser.UseDocument(document);
    QXML::CXmlElement* language = nullptr;
    m_parser.FindChildElement(root, u"Language", language);
    // The holder is moved out only here, after UseDocument has worked on the complete document.
    ReadLanguage(language, isDefault, out, std::move(document.holder));
}

void CDirLanguageReader::ReadLanguage(const QXML::CXmlElement* element,
                                      std::uint32_t isDefault,
                                      CMyUnkPtr<CDirConfigResourceI>& out,
                                      DirConfigDocumentHolder tree)
{
    Scope scope(m_parser, u"Language");
    CMyUnkPtr<CDirConfigResourceIm> resource = MakeMyUnk<CDirConfigResourceIm>();
    // A tree the reader read itself (no Xerces-C behind it) is kept with the resource, which
    // holds its strings where the tree does.
    if (tree && tree->ReadItself())
        resource->KeepTree(std::move(tree));
    // The setters follow KeepTree, so the resource already owns the tree when pointers into it
    // arrive.
    resource->SetDefault(isDefault);
    resource->SetId(m_parser.RequireAttribute(element, u"id"));
    if (const char16_t* const description = GetDomAttributeValue(element, u"description"))
        resource->SetDescription(description);
    // Several Strings elements fill the same resource, and a language with none is still handed
    // out.
    ForEachChildElement(element, u"Strings",
                        [&](QXML::CXmlElement* strings) { ReadStrings(strings, *resource); });
    out = resource;
}

void CDirLanguageReader::ReadStrings(const QXML::CXmlElement* element,
                                     CDirConfigResourceIm& resource)
{
    Scope scope(m_parser, u"Strings");
    // A language has some hundred strings: room for them all at once (a child of each kind
    // counted, which is quicker than telling the kinds apart twice).
    std::size_t children = 0;
    // The count is an upper bound for the strings: 300 String and 5 LookupMapping children reserve
    // room for 305.
    ForEachChildElement(element, [&](QXML::CXmlElement*) { ++children; });
    resource.ReserveStrings(children);
    ForEachChildElement(element,
                        [&](QXML::CXmlElement* child)
                        {
                            if (IsDomNodeName(child, u"String"))
                                ReadString(child, resource);
                            else if (IsDomNodeName(child, u"LookupMapping"))
                                ReadLookupMapping(child, resource);
                        });
}

void CDirLanguageReader::ReadString(const QXML::CXmlElement* element,
                                    CDirConfigResourceIm& resource)
{
    Scope scope(m_parser, u"String");
    // The id is required but the text is not; a String without text is stored as empty.
    resource.SetString(m_parser.RequireAttribute(element, u"id"), OptionalText(element));
}

void CDirLanguageReader::ReadLookupMapping(const QXML::CXmlElement* element,
                                           CDirConfigResourceIm& resource)
{
    Scope scope(m_parser, u"LookupMapping");
    // Read before the Pair scope opens, so a missing id is reported for the LookupMapping itself.
    const char16_t* const id = m_parser.RequireAttribute(element, u"id");
    CMyUnkPtr<CDirConfigMapIm> mapping = MakeMyUnk<CDirConfigMapIm>();
    {
        // Everything inside a mapping is named Pair, although the file has no such element.
        Scope pairScope(m_parser, u"Pair");
        ForEachChildElement(element,
                            [&](QXML::CXmlElement* child)
                            {
                                if (IsDomNodeName(child, u"Value"))
                                {
                                    // A Value needs a key, but without text it maps that key to
                                    // the empty text.
                                    mapping->AddPair(m_parser.RequireAttribute(child, u"key"),
                                                     OptionalText(child));
                                }
                                else if (IsDomNodeName(child, u"DefaultValue"))
                                    mapping->SetDefaultValue(OptionalText(child));
                            });
    }
    // Reached only when all pairs were read, so a Value without a key never leaves a partly filled
    // mapping in the resource.
    resource.SetLookupMapping(id, mapping);
}
