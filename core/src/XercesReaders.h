#pragma once

// Core's reading through Xerces-C is a library of its own, librovadel_core_xerces, that the tree
// reader loads on first use (platform/win/Module.h's OnDemandLibrary) when its own scanner leaves a
// file to Xerces-C. A process that reads only files of the plain form (every `rovadel` command on
// the shipped configuration) never loads Xerces-C nor the libraries beneath it (libcurl and its
// chain). The DOM reader (CRawDomXmlParserI) links the library directly.
//
// The library calls no function of core (core is linked into each program and library that uses
// it, the library into none): it builds a tree through CXmlTreeEvents and reports a failure as the
// texts of the dirgen_xml_error that core throws (ThrowXercesFailure).

#include "core/XmlTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace QXML::detail
{

// What a read through Xerces-C failed with: the dirgen_xml_error(context, message, file, line,
// column) to throw. failed is false when the read succeeded.
struct SXercesFailure
{
    bool failed = false;
    std::u16string context;
    std::u16string message;
    std::u16string file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    void Set(std::u16string failureContext,
             std::u16string failureMessage,
             std::u16string failureFile,
             std::uint64_t failureLine = 0,
             std::uint64_t failureColumn = 0)
    {
        failed = true;
        context = std::move(failureContext);
        message = std::move(failureMessage);
        file = std::move(failureFile);
        line = failureLine;
        column = failureColumn;
    }
};

// Throws the dirgen_xml_error of failure (in core).
[[noreturn]] void ThrowXercesFailure(const SXercesFailure& failure);

// The tree's building, as CXmlTreeStore does it (see XmlTreeStore.h); std::bad_alloc when memory
// fails.
class CXmlTreeEvents
{
  public:
    virtual ~CXmlTreeEvents() = default;
    virtual void Clear() noexcept = 0;
    virtual void StartDocument() = 0;
    virtual bool MadeDocument() const noexcept = 0;
    virtual SXmlAttribute* NewAttributes(std::size_t count) = 0;
    virtual const char16_t* Copy(const char16_t* text, std::uint32_t length) = 0;
    virtual void StartElement(const char16_t* name,
                              std::uint32_t nameLength,
                              const SXmlAttribute* attributes,
                              std::size_t attributeCount,
                              bool empty) = 0;
    virtual void EndElement() = 0;
    virtual void Characters(const char16_t* text, std::size_t length) = 0;
    virtual void EndText() = 0;
};

// A Xerces-C reader of local files into a tree, made once and used for every file.
class CXercesTreeRead
{
  public:
    virtual ~CXercesTreeRead() = default;
    // Reads the file at path into the tree, with the options, checks and errors of
    // CRawDomXmlParserI::Parse; a failure is left in failure (std::bad_alloc is thrown).
    virtual void Read(const std::u16string& path, SXercesFailure& failure) = 0;
};

// The table the library hands over as it loads.
struct SXercesReaders
{
    // sizeof(SXercesReaders) in the library's build: a library of another build is refused.
    std::size_t size;
    // A reader building into events (which outlive it); null, with failure "Cannot create XML
    // parser", when Xerces-C does not start or the parser cannot be made.
    std::unique_ptr<CXercesTreeRead> (*newTreeRead)(CXmlTreeEvents& events,
                                                    SXercesFailure& failure);
};

// The library's file (its soname) and its slot, where the library registers its table.
inline constexpr const char* kXercesReadersFile = ROVADEL_CORE_XERCES;

} // namespace QXML::detail
