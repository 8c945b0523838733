#include "setup/CLandmarksSetupIm.h"

CLandmarksSetupIm::CLandmarksSetupIm() = default;
CLandmarksSetupIm::~CLandmarksSetupIm() = default;

std::uint32_t CLandmarksSetupIm::GetCount()
{
    return static_cast<std::uint32_t>(m_items.GetSize());
}

std::uint32_t CLandmarksSetupIm::GetItem(std::int32_t index,
                                         CMyUnkPtr<CLandmarkSourceI>& source,
                                         std::uint32_t& kind)
{
    if (index < 0 || index >= m_items.GetSize())
        return 0;
    source = m_items[index].source;
    kind = m_items[index].kind;
    return kind;
}

void CLandmarksSetupIm::Add(std::uint32_t kind, const CMyUnkPtr<CLandmarkSourceI>& source)
{
    SItem item;
    item.kind = kind;
    item.source = source;
    m_items.Add(std::move(item));
}
