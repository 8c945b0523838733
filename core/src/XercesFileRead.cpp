#include "XercesFileRead.h"

#include "core/dirgen_xml_error.h"
#include "platform/win/Crt.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

namespace QXML::detail
{

namespace
{

std::u16string MessageOf(const XMLCh* message)
{
    return message != nullptr ? std::u16string(message) : std::u16string();
}

// "<path>:<line>:<column>", the usual way of naming a place in a file.
std::u16string LocationOf(const std::u16string& path, std::uint64_t line, std::uint64_t column)
{
    std::u16string location = path;
    for (const std::uint64_t number : {line, column})
    {
        location += u':';
        for (const char c : std::to_string(number))
            location += static_cast<char16_t>(c);
    }
    return location;
}

} // namespace

void ReadLocalFile(const std::u16string& path, CDOMErrorReporter& reporter, CLocalFileRead& read)
{
    try
    {
        reporter.resetErrors();
        // Only regular files are read: a folder makes Xerces-C leak its reader, and a device or
        // pipe (/dev/zero, a FIFO) would block the read or never end.
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(rovadel::crt::NativePath(path), ignored))
            throw dirgen_xml_error(u"File not found", path, path);
        {
            // A local file source: the path is never taken for a URL to fetch.
            const xercesc::LocalFileInputSource source(path.c_str());
            read.Parse(source);
        }
        if (!read.MadeDocument())
            throw dirgen_xml_error(u"File not found", path, path);
        if (reporter.GetFatalCount() != 0)
        {
            const std::uint64_t line = reporter.GetFirstLine();
            const std::uint64_t column = reporter.GetFirstColumn();
            throw dirgen_xml_error(LocationOf(path, line, column),
                                   read.EntityDeclared() ? std::u16string(kEntityDeclared)
                                                         : reporter.GetFirstMessage(),
                                   path, line, column);
        }
    }
    catch (const dirgen_xml_error&)
    {
        rovadel::crt::fpreset();
        throw;
    }
    catch (const xercesc::DOMException& error)
    {
        rovadel::crt::fpreset();
        throw dirgen_xml_error(path, MessageOf(error.getMessage()), path);
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        rovadel::crt::fpreset();
        throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
        rovadel::crt::fpreset();
        throw;
    }
    catch (const xercesc::XMLException& error)
    {
        rovadel::crt::fpreset();
        throw dirgen_xml_error(path, MessageOf(error.getMessage()), path);
    }
    catch (...)
    {
        rovadel::crt::fpreset();
        throw dirgen_xml_error(path, u"", path);
    }
}

} // namespace QXML::detail
