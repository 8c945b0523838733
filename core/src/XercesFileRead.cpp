#include "XercesFileRead.h"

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

void ReadLocalFile(const std::u16string& path,
                   CDOMErrorReporter& reporter,
                   CLocalFileRead& read,
                   SXercesFailure& failure)
{
    failure = SXercesFailure();
    try
    {
        reporter.resetErrors();
        // Only regular files are read: a folder makes Xerces-C leak its reader, and a device or
        // pipe (/dev/zero, a FIFO) would block the read or never end.
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(rovadel::crt::NativePath(path), ignored))
        {
            rovadel::crt::fpreset();
            failure.Set(u"File not found", path, path);
            return;
        }
        {
            // A local file source: the path is never taken for a URL to fetch.
            const xercesc::LocalFileInputSource source(path.c_str());
            read.Parse(source);
        }
        if (!read.MadeDocument())
            failure.Set(u"File not found", path, path);
        else if (reporter.GetFatalCount() != 0)
        {
            const std::uint64_t line = reporter.GetFirstLine();
            const std::uint64_t column = reporter.GetFirstColumn();
            failure.Set(LocationOf(path, line, column),
                        read.EntityDeclared() ? std::u16string(kEntityDeclared)
                                              : reporter.GetFirstMessage(),
                        path, line, column);
        }
        if (failure.failed)
            rovadel::crt::fpreset();
    }
    catch (const xercesc::DOMException& error)
    {
        rovadel::crt::fpreset();
        failure.Set(path, MessageOf(error.getMessage()), path);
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
        failure.Set(path, MessageOf(error.getMessage()), path);
    }
    catch (...)
    {
        rovadel::crt::fpreset();
        failure.Set(path, u"", path);
    }
}

} // namespace QXML::detail
