#include "names/CNamesListReader.h"

#include <utility>

CNamesListReader::CNamesListReader(CMyUnkPtr<CLLNamesListReaderI> reader,
                                   CMyUnkPtr<CNameGenI> generator,
                                   CMyUnkPtr<CRoadNameCompare> comparer)
    : m_comparer(std::move(comparer)), m_reader(std::move(reader)),
      m_generator(std::move(generator))
{
    m_entries.SetSize(static_cast<std::int32_t>(m_generator->GetFieldCount()));
}

bool CNamesListReader::IsAcceptedDuplicate(CRoadNameI& name) const
{
    for (std::uint32_t a = 0; a < m_acceptedCount; ++a)
        if (m_comparer->IsDuplicate(name, *m_accepted[static_cast<std::int32_t>(a)]))
            return true;
    return false;
}

bool CNamesListReader::ReadEntry(std::uint32_t f)
{
    SEntry& entry = m_entries[static_cast<std::int32_t>(f)];
    CMyUnkPtr<CRoadNameI> name;
    if (!m_reader->Read(static_cast<std::int32_t>(f), name) || !name || IsAcceptedDuplicate(*name))
    {
        entry.used = 1;
        return false;
    }
    entry.name = std::move(name);
    return true;
}

CMyUnkPtr<CRoadNameI> CNamesListReader::TakeSlotName(std::uint32_t slot)
{
    m_slot = slot;
    const std::uint32_t positions = m_generator->GetFieldCountForSlot(slot);
    const auto fields = static_cast<std::uint32_t>(m_entries.GetSize());
    SEntry* taken = nullptr;
    for (std::uint32_t p = 0; p < positions && taken == nullptr; ++p)
    {
        const std::uint32_t f = m_generator->MapFieldIndex(slot, p);
        if (f >= fields)
            continue;
        SEntry& entry = m_entries[static_cast<std::int32_t>(f)];
        if (entry.name || (entry.used == 0 && ReadEntry(f)))
            taken = &entry;
    }
    if (taken == nullptr)
        return {};
    CMyUnkPtr<CRoadNameI> name = taken->name;
    if (!IsAcceptedDuplicate(*name))
    {
        if (m_acceptedCount < static_cast<std::uint32_t>(m_accepted.GetSize()))
            m_accepted[static_cast<std::int32_t>(m_acceptedCount)] = name;
        else
            m_accepted.Add(name);
        ++m_acceptedCount;
        for (std::int32_t e = 0; e < m_entries.GetSize(); ++e)
        {
            SEntry& other = m_entries[e];
            if (other.name && m_comparer->IsDuplicate(*other.name, *name))
            {
                other.name.Release();
                other.used = 1;
            }
        }
    }
    return name;
}

void CNamesListReader::ClearAccepted() noexcept
{
    for (std::uint32_t a = 0; a < m_acceptedCount; ++a)
        m_accepted[static_cast<std::int32_t>(a)].Release();
    m_acceptedCount = 0;
}

void CNamesListReader::ResetRow() noexcept
{
    for (std::int32_t e = 0; e < m_entries.GetSize(); ++e)
    {
        m_entries[e].name.Release();
        m_entries[e].used = 0;
    }
    ClearAccepted();
}
