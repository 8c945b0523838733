#include "parser/CDirConfigDOMParserIm.h"

#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "core/ThreadLocale.h"
#include "core/Utf16Text.h"
#include "core/dirgen_xml_error.h"
#include "parser/CXmlParsingErrors.h"
#include "platform/win/Crt.h"
#include "tokens/TokenNames.h"

#include <algorithm>
#include <cmath>

using rovadel::config::detail::ForEachChildElement;

namespace
{

// The message with its first "%s" replaced by argument.
CMyString FormatMessage(const char16_t* message, const char16_t* argument)
{
    CMyString text;
    if (message == nullptr)
        return text;
    for (const char16_t* p = message; *p != 0; ++p)
    {
        if (argument != nullptr && p[0] == u'%' && p[1] == u's')
        {
            text.Append(message, static_cast<std::uint32_t>(p - message));
            text.Append(argument);
            text.Append(p + 2);
            return text;
        }
    }
    text = message;
    return text;
}

} // namespace

CDirConfigDOMParserIm::CDirConfigDOMParserIm() : m_unk(this, nullptr, true) {}

CDirConfigDOMParserIm::~CDirConfigDOMParserIm() = default;

CMyUnknownI* CDirConfigDOMParserIm::GetUnknown() { return &m_unk; }

CDirConfigDOMParserIm::CPathScope::CPathScope(CDirConfigDOMParserIm& parser, const char16_t* name)
    : m_parser(parser)
{
    m_parser.PushElement(name);
}

CDirConfigDOMParserIm::CPathScope::~CPathScope() { m_parser.PopElement(); }

void CDirConfigDOMParserIm::PushElement(const char16_t* name)
{
    m_path.push_back(name != nullptr ? name : u"");
}

void CDirConfigDOMParserIm::PopElement() noexcept
{
    if (!m_path.empty())
        m_path.pop_back();
}

std::int32_t CDirConfigDOMParserIm::GetPathDepth() const noexcept
{
    return static_cast<std::int32_t>(m_path.size());
}

void CDirConfigDOMParserIm::ResetErrors()
{
    class CErrors : public CXmlParsingErrors
    {
    };
    if (!m_errors)
        m_errors = MakeMyUnk<CErrors>();
    else
        m_errors->Clear();
    m_selfContained = true;
}

QXML::CXmlElement* CDirConfigDOMParserIm::LoadDocument(const char16_t* path,
                                                       DirConfigDocumentHolder& holder)
{
    // The path is remembered first so that every error of this file names it.
    m_filePath = path;
    // The reader starts Xerces-C only for a file its plain scanner leaves to it, and fails with
    // "Cannot create XML parser" when Xerces-C cannot start.
    DirConfigDocumentHolder reader = CreateXmlTreeReader();
    QXML::CXmlElement* document = reader->Parse(path);
    if (document == nullptr)
        RaiseError(u"Document is not created.");
    holder = std::move(reader);
    QXML::CXmlElement* root = nullptr;
    FindChildElement(document, u"Directions", root);
    return root;
}

void CDirConfigDOMParserIm::ReadLanguageId(const char16_t* path,
                                           CMyString& id,
                                           SDirConfigLoadedDocument* kept)
{
    ResetErrors();
    DirConfigDocumentHolder holder;
    QXML::CXmlElement* root = LoadDocument(path, holder);
    QXML::CXmlElement* language = nullptr;
    FindChildElement(root, u"Language", language);
    {
        CPathScope scope(*this, u"Language");
        RequireAttribute(language, u"id", id);
    }
    if (kept != nullptr)
    {
        kept->path = path;
        kept->root = root;
        kept->holder = std::move(holder);
    }
}

QXML::CXmlElement* CDirConfigDOMParserIm::UseDocument(const SDirConfigLoadedDocument& document)
{
    m_filePath = document.path;
    return document.root;
}

void CDirConfigDOMParserIm::FindChildElement(const QXML::CXmlElement* node,
                                             const char16_t* name,
                                             QXML::CXmlElement*& child)
{
    child = nullptr;
    QXML::CXmlElement* candidate = nullptr;
    for (bool more = GetFirstChildElement(node, candidate); more;
         more = GetNextSiblingElement(candidate, candidate))
    {
        if (IsDomNodeName(candidate, name))
        {
            child = candidate;
            return;
        }
    }
    RaiseError(u"Cannot find child element \"%s\".", name);
}

const char16_t* CDirConfigDOMParserIm::RequireAttribute(const QXML::CXmlElement* element,
                                                        const char16_t* name)
{
    const char16_t* const value = GetDomAttributeValue(element, name);
    if (value == nullptr)
        RaiseError(u"Attribute \"%s\" is absent.", name);
    return value;
}

void CDirConfigDOMParserIm::RequireAttribute(const QXML::CXmlElement* element,
                                             const char16_t* name,
                                             CMyString& value)
{
    value = RequireAttribute(element, name);
}

const char16_t* CDirConfigDOMParserIm::RequireText(const QXML::CXmlElement* element)
{
    if (element == nullptr || element->GetText() == nullptr)
        RaiseError(u"Cannot find text of \"%s\" element child.",
                   element != nullptr ? element->GetName() : u"");
    return element->GetText();
}

void CDirConfigDOMParserIm::RequireText(const QXML::CXmlElement* element, CMyString& text)
{
    text = RequireText(element);
}

void CDirConfigDOMParserIm::FindSections(const QXML::CXmlElement* element,
                                         SDirConfigSection* sections,
                                         std::size_t count)
{
    ForEachChildElement(element,
                        [&](QXML::CXmlElement* child)
                        {
                            for (std::size_t i = 0; i < count; ++i)
                            {
                                if (!IsDomNodeName(child, sections[i].name))
                                    continue;
                                if (sections[i].element != nullptr)
                                    RaiseError(u"Section \"%s\" must be only one.",
                                               sections[i].name);
                                sections[i].element = child;
                                break;
                            }
                        });
}

void CDirConfigDOMParserIm::Require(bool condition, const char16_t* message)
{
    if (!condition)
        RaiseError(message);
}

void CDirConfigDOMParserIm::RaiseError(const char16_t* message, const char16_t* argument)
{
    RecordError(message, argument);
    // m_errorContext still holds the context RecordError built.
    throw dirgen_xml_error(m_errorContext.GetText(), FormatMessage(message, argument).GetText(),
                           m_filePath.GetText());
}

void CDirConfigDOMParserIm::RecordError(const char16_t* message, const char16_t* argument)
{
    m_selfContained = false;
    const CMyString text = FormatMessage(message, argument);
    const CMyString context = BuildErrorContext();
    if (!m_errors)
        ResetErrors();
    m_errors->Add(text.GetText(), context.GetText());
}

const CMyString& CDirConfigDOMParserIm::BuildErrorContext()
{
    m_errorContext = m_filePath;
    m_errorContext.Append(u" :");
    for (const char16_t* name : m_path)
    {
        m_errorContext.Append(u"/");
        m_errorContext.Append(name);
    }
    return m_errorContext;
}

namespace
{

// Whether two ASCII texts of length units are equal with A-Z folded: most often they are equal
// as they stand; else compared from the end (the rows of a table share their beginnings more than
// their ends).
bool SameAsciiIgnoringCase(const char16_t* a, const char16_t* b, std::size_t length) noexcept
{
    if (std::equal(a, a + length, b))
        return true;
    while (length != 0 && LowerAsciiLetter(a[length - 1]) == LowerAsciiLetter(b[length - 1]))
        --length;
    return length == 0;
}

// The length of text, whether it is all ASCII, and a hash of its length and three units.
struct STextShape
{
    std::size_t length = 0;
    bool ascii = true;
    std::size_t hash = 0;
};

STextShape ShapeOf(const char16_t* text) noexcept
{
    STextShape shape;
    char16_t units = 0;
    for (; text[shape.length] != 0; ++shape.length)
        units |= text[shape.length];
    shape.ascii = units < 0x80;
    if (shape.length != 0)
        shape.hash = ((shape.length * 31 + text[0]) * 31 + text[shape.length / 2]) * 31 +
                     text[shape.length - 1];
    return shape;
}

// The first row of table whose name equals text ignoring case; table.size() when none does.
// folded tells whether a comparison went to ICU.
std::size_t FindRow(const char16_t* text,
                    const STextShape& shape,
                    std::span<const SDirConfigName> table,
                    bool& folded) noexcept
{
    // Two ASCII texts are equal ignoring case only at the same length (A-Z fold one unit to one),
    // and then unit by unit with A-Z folded; a text or a name outside ASCII is compared as ICU
    // folds it.
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const SDirConfigName& row = table[i];
        if (shape.ascii && row.ascii)
        {
            if (row.length == shape.length && SameAsciiIgnoringCase(text, row.name, shape.length))
                return i;
            continue;
        }
        folded = true;
        if (TextsEqualIgnoringCase(text, row.name))
            return i;
    }
    return table.size();
}

// FindName's answer; folded tells whether a comparison went to ICU.
bool FindNameIn(const char16_t* text,
                std::span<const SDirConfigName> table,
                std::uint32_t& value,
                bool& folded) noexcept
{
    const char16_t* const wanted = text != nullptr ? text : u"";
    const std::size_t row = FindRow(wanted, ShapeOf(wanted), table, folded);
    if (row == table.size())
        return false;
    value = table[row].value;
    return true;
}

} // namespace

bool CDirConfigDOMParserIm::FindName(const char16_t* text,
                                     std::span<const SDirConfigName> table,
                                     std::uint32_t& value) noexcept
{
    bool folded = false;
    return FindNameIn(text, table, value, folded);
}

bool CDirConfigDOMParserIm::LookUpName(const char16_t* text,
                                       std::span<const SDirConfigName> table,
                                       std::uint32_t& value) noexcept
{
    bool folded = false;
    const bool found = FindNameIn(text, table, value, folded);
    m_selfContained = m_selfContained && !folded;
    return found;
}

void CDirConfigDOMParserIm::ConvertName(const char16_t* text,
                                        std::span<const SDirConfigName> table,
                                        std::uint32_t& value)
{
    const char16_t* const wanted = text != nullptr ? text : u"";
    const STextShape shape = ShapeOf(wanted);
    // A file names the same few values again and again: the row last found for a text of this
    // table and hash is tried first. An ASCII text equal to its name ignoring case has that row
    // for its first match too.
    SNameHit& hit = m_nameHits[(shape.hash ^ reinterpret_cast<std::uintptr_t>(table.data()) >> 4) %
                               m_nameHits.size()];
    if (shape.ascii && hit.table == table.data() && hit.row < table.size())
    {
        const SDirConfigName& row = table[hit.row];
        if (row.ascii && row.length == shape.length &&
            SameAsciiIgnoringCase(wanted, row.name, shape.length))
        {
            value = row.value;
            return;
        }
    }
    bool folded = false;
    const std::size_t row = FindRow(wanted, shape, table, folded);
    m_selfContained = m_selfContained && !folded;
    if (row == table.size())
        RaiseError(u"Cannot convert value: \"%s\".", wanted);
    if (shape.ascii)
        hit = {table.data(), row};
    value = table[row].value;
}

void CDirConfigDOMParserIm::RequireName(const QXML::CXmlElement* element,
                                        const char16_t* attribute,
                                        std::span<const SDirConfigName> table,
                                        std::uint32_t& value)
{
    ConvertName(RequireAttribute(element, attribute), table, value);
}

void CDirConfigDOMParserIm::ConvertTokenParam(const char16_t* text, std::uint32_t& id)
{
    ConvertName(text, rovadel::config::detail::kTokenParamNames, id);
}

void CDirConfigDOMParserIm::ConvertManeuverType(const char16_t* text, std::uint32_t& maneuverType)
{
    ConvertName(text, rovadel::config::detail::kManeuverTypeNames, maneuverType);
}

void CDirConfigDOMParserIm::ReadResource(const QXML::CXmlElement* element,
                                         const char16_t*& key,
                                         const char16_t*& stringId)
{
    CPathScope scope(*this, u"Resource");
    key = GetDomAttributeValue(element, u"key");
    if (key == nullptr)
        key = u"";
    const char16_t* const id = GetDomAttributeValue(element, u"stringId");
    if (id == nullptr)
        RaiseError(u"Parameter \"stringId\" is absent.");
    stringId = id;
}

const char16_t* CDirConfigDOMParserIm::ReadSingleResource(const QXML::CXmlElement* element)
{
    const char16_t* stringId = u"";
    ForEachChildElement(element, u"Resource",
                        [&](QXML::CXmlElement* resource)
                        {
                            if (*stringId != 0)
                                RaiseError(nullptr);
                            const char16_t* key = nullptr;
                            ReadResource(resource, key, stringId);
                            if (*key != 0)
                                ThrowNotImplemented();
                        });
    if (*stringId == 0)
        RaiseError(nullptr);
    return stringId;
}

void CDirConfigDOMParserIm::ReadSingleResource(const QXML::CXmlElement* element,
                                               CMyString& stringId)
{
    stringId.Empty();
    stringId = ReadSingleResource(element);
}

void CDirConfigDOMParserIm::ReadParam(const QXML::CXmlElement* element,
                                      const char16_t*& name,
                                      const char16_t*& value)
{
    CPathScope scope(*this, u"Param");
    name = RequireAttribute(element, u"name");
    value = RequireAttribute(element, u"value");
}

void CDirConfigDOMParserIm::ReadParam(const QXML::CXmlElement* element,
                                      std::span<const SDirConfigName> table,
                                      std::uint32_t& id,
                                      const char16_t*& value)
{
    const char16_t* name = nullptr;
    ReadParam(element, name, value);
    ConvertName(name, table, id);
}

void CDirConfigDOMParserIm::ReadParamInPlace(const QXML::CXmlElement* element,
                                             std::span<const SDirConfigName> table,
                                             std::uint32_t& id,
                                             const char16_t*& value)
{
    const char16_t* const name = RequireAttribute(element, u"name");
    value = RequireAttribute(element, u"value");
    ConvertName(name, table, id);
}

std::int32_t CDirConfigDOMParserIm::ReadInteger(const char16_t* text) noexcept
{
    return rovadel::crt::wtoi(text != nullptr ? text : u"");
}

std::int32_t CDirConfigDOMParserIm::ReadLong(const char16_t* text) noexcept
{
    return static_cast<std::int32_t>(rovadel::crt::wtol(text != nullptr ? text : u""));
}

double CDirConfigDOMParserIm::ReadDecimal(const char16_t* text)
{
    return TextToDouble(text != nullptr ? text : u"");
}

double CDirConfigDOMParserIm::ReadDecimalSetting(const char16_t* text)
{
    m_selfContained = m_selfContained && TextReadsAlikeInEveryLocale(text);
    return ReadDecimal(text);
}

double CDirConfigDOMParserIm::RequireFiniteDecimal(const char16_t* text)
{
    const double value = ReadDecimalSetting(text);
    if (!std::isfinite(value))
        RaiseError(u"Cannot convert value: \"%s\".", text != nullptr ? text : u"");
    return value;
}

void CDirConfigDOMParserIm::ResetFloatingPoint() noexcept { rovadel::crt::fpreset(); }

const CXmlParsingErrors* CDirConfigDOMParserIm::GetErrors() const noexcept
{
    return m_errors.Get();
}

const CMyString& CDirConfigDOMParserIm::GetFilePath() const noexcept { return m_filePath; }
