#pragma once

// The error handler of the DOM reader: counts the parser's fatal errors and keeps the first one,
// so that a document that is not well-formed is reported instead of read in part.

#include <xercesc/sax/ErrorHandler.hpp>

#include <cstdint>
#include <string>

namespace QXML
{

class CDOMErrorReporter final : public xercesc::ErrorHandler
{
  public:
    CDOMErrorReporter() = default;
    ~CDOMErrorReporter() override = default;

    // Warnings and (validity) errors do not concern well-formedness and are ignored.
    void warning(const xercesc::SAXParseException& error) override;
    void error(const xercesc::SAXParseException& error) override;
    // Counted; the first one's message and location are kept. The scan goes on.
    void fatalError(const xercesc::SAXParseException& error) override;
    void resetErrors() override;

    std::uint32_t GetFatalCount() const noexcept
    {
        return m_fatalCount;
    }
    const std::u16string& GetFirstMessage() const noexcept
    {
        return m_firstMessage;
    }
    std::uint64_t GetFirstLine() const noexcept
    {
        return m_firstLine;
    }
    std::uint64_t GetFirstColumn() const noexcept
    {
        return m_firstColumn;
    }

  private:
    std::uint32_t m_fatalCount = 0;
    std::u16string m_firstMessage;
    std::uint64_t m_firstLine = 0;
    std::uint64_t m_firstColumn = 0;
};

} // namespace QXML
