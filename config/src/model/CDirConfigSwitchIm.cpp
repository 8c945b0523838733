#include "model/CDirConfigSwitchIm.h"

std::uint32_t CDirConfigSwitchIm::GetCount() { return m_cases.GetCount(); }

void CDirConfigSwitchIm::GetItem(std::int32_t index, CMyUnkPtr<CDirConfigCaseI>& item)
{
    m_cases.GetItem(index, item);
}

std::uint32_t CDirConfigSwitchIm::FindCase(std::uint32_t value, CMyUnkPtr<CDirConfigCaseI>& item)
{
    const std::int32_t* position = m_index.Find(value);
    if (position == nullptr)
    {
        item.Release();
        return 0;
    }
    m_cases.GetItem(*position, item);
    return item ? 1u : 0u;
}

bool CDirConfigSwitchIm::AddCase(const CMyUnkPtr<CDirConfigCaseI>& item)
{
    const std::uint32_t value = item->GetValue();
    if (m_index.Find(value) != nullptr)
        return false;
    const auto entry = m_index.Insert(value);
    try
    {
        entry.node->value = m_cases.Add(item);
    }
    catch (...)
    {
        m_index.Remove(value);
        throw;
    }
    return true;
}
