/*
 * Gathers the warnings of a solve in the order they arrive through the sink interface, and lets
 * them be counted and read back by index through the list interface of the same object.
 */
#include "host/solver/MessageSink.h"

#include "host/ComObject.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutParams.h"

#include <string>
#include <vector>

namespace rovadel::host
{
namespace
{
class MessageCollector final : public ComObject<IMessageSink, IMessageList>
{
  public:
    HRESULT AddWarning(BSTR text) override
    {
        // SysStringLen gives 0 for a null BSTR, so a null text is kept as an empty message and
        // still counts.
        return com::RunAtBoundary(
            [&] { m_messages.emplace_back(text == nullptr ? u"" : text, SysStringLen(text)); });
    }
    HRESULT get_Count(std::int32_t* count) override
    {
        return com::PutOut(count, static_cast<std::int32_t>(m_messages.size()));
    }
    HRESULT get_Message(std::int32_t index, BSTR* text) override
    {
        if (text == nullptr)
            return E_POINTER;
        *text = nullptr;
        // Indexes run from 0 to the count less one; the sign is tested before the cast, which
        // would turn -1 into a huge number.
        if (index < 0 || static_cast<std::size_t>(index) >= m_messages.size())
            return E_INVALIDARG;
        return com::PutText(text, m_messages[static_cast<std::size_t>(index)]);
    }

  private:
    std::vector<std::u16string> m_messages;
};
} // namespace

HRESULT CreateMessageCollector(IMessageSink** sink)
{
    if (sink == nullptr)
        return E_POINTER;
    *sink = nullptr;
    return com::RunAtBoundary(
        [&]
        {
            auto made = MakeObject<MessageCollector>();
            *sink = made.Get();
            made->AddRef();
        });
}
} // namespace rovadel::host
