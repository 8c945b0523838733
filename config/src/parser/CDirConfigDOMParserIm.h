#pragma once

// The configuration parser's frame: loading a document, the element path that names where an
// error arose, the parse error list, the shared reading rules and the item-by-item recovery.
//
// Each section has a reader class of its own, in its own file pair, that works through this frame
// (CDirTokensReader, for instance): it pushes its element names with CPathScope, raises through
// RaiseError, wraps each repeated item in ReadItem and leaves collection checks unguarded, so that
// they drop the nearest enclosing item. The frame itself reads only what every section shares.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkMember.h"
#include "core/CMyUnkPtr.h"
#include "core/XmlTree.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <vector>

class CXmlParsingErrors;

// One row of an enumeration name table: the value and its name, with the name's length and
// whether it is all ASCII, worked out once (when the program is compiled, for the readers' tables)
// so that a lookup passes over names that cannot match without comparing them.
struct SDirConfigName
{
    constexpr SDirConfigName(std::uint32_t rowValue, const char16_t* rowName) noexcept
        : value(rowValue), name(rowName)
    {
        for (const char16_t* p = rowName != nullptr ? rowName : u""; *p != 0; ++p)
        {
            ++length;
            ascii = ascii && *p < 0x80;
        }
    }

    std::uint32_t value;
    const char16_t* name;
    std::uint32_t length = 0;
    bool ascii = true;
};

// A section looked for among an element's children; element stays null until found.
struct SDirConfigSection
{
    const char16_t* name;
    QXML::CXmlElement* element = nullptr;
};

// How CDirConfigDOMParserIm::ReadItem treats a failing item. By default out of memory passes on
// and any other standard exception drops the item after resetting the floating-point environment.
struct SDirConfigItemRecovery
{
    // Reset the floating-point environment after dropping the item.
    bool resetFloatingPoint = true;
    // Drop the item on out of memory too, instead of passing it on.
    bool dropOnOutOfMemory = false;
};

// Holds the reader (and so its tree) of one file until the walk ends.
using DirConfigDocumentHolder = std::unique_ptr<QXML::CXmlTreeReader>;

// A file loaded and kept for a later walk: its reader, its "Directions" element and its path.
struct SDirConfigLoadedDocument
{
    DirConfigDocumentHolder holder;
    QXML::CXmlElement* root = nullptr;
    CMyString path;
};

class CDirConfigDOMParserIm
{
  public:
    CDirConfigDOMParserIm();
    CDirConfigDOMParserIm(const CDirConfigDOMParserIm&) = delete;
    CDirConfigDOMParserIm& operator=(const CDirConfigDOMParserIm&) = delete;
    virtual ~CDirConfigDOMParserIm();

    // The parser's counting face; the parser lives on its caller's stack and is never deleted
    // through it.
    virtual CMyUnknownI* GetUnknown();

    // Pushes an element name on the path for the scope's life; pops it on every way out. The name
    // is kept, not copied: it must live as long as the scope (the readers name their elements with
    // literals).
    class CPathScope
    {
      public:
        CPathScope(CDirConfigDOMParserIm& parser, const char16_t* name);
        CPathScope(const CPathScope&) = delete;
        CPathScope& operator=(const CPathScope&) = delete;
        ~CPathScope();

      private:
        CDirConfigDOMParserIm& m_parser;
    };

    void PushElement(const char16_t* name);
    void PopElement() noexcept;
    // The number of names on the element path.
    std::int32_t GetPathDepth() const noexcept;

    // Creates the error list on first use, else empties it.
    void ResetErrors();
    // Loads the file and answers its "Directions" element; holder keeps the document alive.
    QXML::CXmlElement* LoadDocument(const char16_t* path, DirConfigDocumentHolder& holder);
    // Loads a language file and answers the "id" of its "Language" element; with kept, the
    // loaded file is handed over into it (on success only) instead of dropped.
    void
    ReadLanguageId(const char16_t* path, CMyString& id, SDirConfigLoadedDocument* kept = nullptr);
    // Takes up a kept file as LoadDocument would load it again (its errors name its path) and
    // answers its "Directions" element.
    QXML::CXmlElement* UseDocument(const SDirConfigLoadedDocument& document);

    // The first child element with exactly that name; raises when there is none.
    void FindChildElement(const QXML::CXmlElement* node,
                          const char16_t* name,
                          QXML::CXmlElement*& child);
    // A required attribute's value (present and empty is present), as the tree keeps it: it
    // lives as long as the document. The CMyString form copies it.
    const char16_t* RequireAttribute(const QXML::CXmlElement* element, const char16_t* name);
    void RequireAttribute(const QXML::CXmlElement* element, const char16_t* name, CMyString& value);
    // A required element text (the first text child), as the tree keeps it or copied.
    const char16_t* RequireText(const QXML::CXmlElement* element);
    void RequireText(const QXML::CXmlElement* element, CMyString& text);
    // Records each listed section found among the children; a section found twice raises.
    void
    FindSections(const QXML::CXmlElement* element, SDirConfigSection* sections, std::size_t count);
    // Raises message (null: the empty message) when condition is false.
    void Require(bool condition, const char16_t* message);
    // Enters {message, context} in the error list and throws dirgen_xml_error(context, message).
    // A "%s" in message is replaced by argument.
    [[noreturn]] void RaiseError(const char16_t* message, const char16_t* argument = nullptr);
    // Enters {message, context} in the error list without throwing: a note about something the
    // readers pass over, so that it can be found in the list without dropping anything.
    void RecordError(const char16_t* message, const char16_t* argument = nullptr);
    // The error context of the current element path: "<file path> :" then "/<name>" per entry.
    const CMyString& BuildErrorContext();

    // The value of the first row whose name equals text ignoring letter case; raises
    // "Cannot convert value" when no row matches.
    void
    ConvertName(const char16_t* text, std::span<const SDirConfigName> table, std::uint32_t& value);
    // A required attribute whose value names a row of table: RequireAttribute, then ConvertName.
    void RequireName(const QXML::CXmlElement* element,
                     const char16_t* attribute,
                     std::span<const SDirConfigName> table,
                     std::uint32_t& value);
    // The same without raising: false when no row matches.
    static bool FindName(const char16_t* text,
                         std::span<const SDirConfigName> table,
                         std::uint32_t& value) noexcept;
    // FindName for a reader: a text that ICU's folding decides makes the read not self-contained.
    bool LookUpName(const char16_t* text,
                    std::span<const SDirConfigName> table,
                    std::uint32_t& value) noexcept;
    void ConvertTokenParam(const char16_t* text, std::uint32_t& id);
    void ConvertManeuverType(const char16_t* text, std::uint32_t& maneuverType);

    // A Resource element: the optional key (empty when absent) and the required string id, as
    // the tree keeps them.
    void
    ReadResource(const QXML::CXmlElement* element, const char16_t*& key, const char16_t*& stringId);
    // The one Resource child of a sector or case: exactly one non-empty string id, no key; as the
    // tree keeps it, or copied.
    const char16_t* ReadSingleResource(const QXML::CXmlElement* element);
    void ReadSingleResource(const QXML::CXmlElement* element, CMyString& stringId);
    // A Param element's required name and value, as the tree keeps them.
    void ReadParam(const QXML::CXmlElement* element, const char16_t*& name, const char16_t*& value);
    // The same with the name looked up in table; an unknown name raises after "Param" is popped.
    void ReadParam(const QXML::CXmlElement* element,
                   std::span<const SDirConfigName> table,
                   std::uint32_t& id,
                   const char16_t*& value);
    // The same pushing nothing, for readers whose errors name the element holding the Param.
    void ReadParamInPlace(const QXML::CXmlElement* element,
                          std::span<const SDirConfigName> table,
                          std::uint32_t& id,
                          const char16_t*& value);

    // An integer as _wtoi reads it.
    static std::int32_t ReadInteger(const char16_t* text) noexcept;
    // An integer as _wtol reads it.
    static std::int32_t ReadLong(const char16_t* text) noexcept;
    // A decimal number, locale-independent; anything that is not a number reads as 0.
    static double ReadDecimal(const char16_t* text);
    // ReadDecimal for a reader: a text that the thread's locale may read otherwise makes the read
    // not self-contained.
    double ReadDecimalSetting(const char16_t* text);
    // ReadDecimal for a setting that must be a finite number: a text that reads as infinity or
    // NaN ("inf", "nan", "1e400", a hex float out of range) raises "Cannot convert value".
    double RequireFiniteDecimal(const char16_t* text);

    // Whether everything read since ResetErrors came from the tree and this code alone, without a
    // fault: no error recorded, no item dropped, no name that ICU's folding decides and no number
    // that the thread's locale reads. The same code reads the same tree alike in any process then.
    bool ReadSelfContained() const noexcept { return m_selfContained; }

    // Runs an item reader. A failure the recovery covers drops the item (answers 0) with its
    // error left in the list; anything else passes on. The element path is restored by the
    // reader's own scopes.
    template <class Read> std::uint32_t ReadItem(Read&& read, SDirConfigItemRecovery recovery = {})
    {
        try
        {
            return read();
        }
        catch (const std::bad_alloc&)
        {
            if (!recovery.dropOnOutOfMemory)
                throw;
        }
        catch (const std::exception&)
        {
        }
        m_selfContained = false;
        if (recovery.resetFloatingPoint)
            ResetFloatingPoint();
        return 0;
    }
    // Resets the floating-point environment after an error that may come from ICU or Xerces-C.
    static void ResetFloatingPoint() noexcept;

    // The errors of the current file (null before the first file).
    const CXmlParsingErrors* GetErrors() const noexcept;
    const CMyString& GetFilePath() const noexcept;

  private:
    // A row ConvertName found, by the text's table and hash.
    struct SNameHit
    {
        const SDirConfigName* table = nullptr;
        std::size_t row = 0;
    };

    CMyUnkMember<CDirConfigDOMParserIm> m_unk;
    std::array<SNameHit, 64> m_nameHits{};
    CMyUnkPtr<CXmlParsingErrors> m_errors;
    std::vector<const char16_t*> m_path;
    CMyString m_filePath;
    CMyString m_errorContext;
    bool m_selfContained = true;
};

namespace rovadel::config::detail
{

// Calls visit(child) for each child element of node in document order.
template <class Visit> void ForEachChildElement(const QXML::CXmlElement* node, Visit&& visit)
{
    QXML::CXmlElement* child = nullptr;
    for (bool more = GetFirstChildElement(node, child); more;
         more = GetNextSiblingElement(child, child))
        visit(child);
}

// Calls visit(child) for each child element named exactly name, in document order.
template <class Visit>
void ForEachChildElement(const QXML::CXmlElement* node, const char16_t* name, Visit&& visit)
{
    ForEachChildElement(node,
                        [&](QXML::CXmlElement* child)
                        {
                            if (IsDomNodeName(child, name))
                                visit(child);
                        });
}

} // namespace rovadel::config::detail
