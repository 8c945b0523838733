#include "CDOMErrorReporter.h"

#include <xercesc/sax/SAXParseException.hpp>

namespace QXML
{

void CDOMErrorReporter::warning(const xercesc::SAXParseException&) {}

void CDOMErrorReporter::error(const xercesc::SAXParseException&) {}

void CDOMErrorReporter::fatalError(const xercesc::SAXParseException& error)
{
    if (m_fatalCount++ != 0)
        return;
    // Called from inside the scanner: nothing may escape, so a message that cannot be kept is
    // left empty; the count and location still report the error.
    try
    {
        const XMLCh* const message = error.getMessage();
        m_firstMessage = message != nullptr ? message : u"";
    }
    catch (...)
    {
        m_firstMessage.clear();
    }
    m_firstLine = error.getLineNumber();
    m_firstColumn = error.getColumnNumber();
}

void CDOMErrorReporter::resetErrors()
{
    m_fatalCount = 0;
    m_firstMessage.clear();
    m_firstLine = 0;
    m_firstColumn = 0;
}

} // namespace QXML
