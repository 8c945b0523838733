#pragma once

// CNamesListReader: the names of one fetched source row as the slots of an element take them:
// each name field is read at most once per row, and a name that only repeats an accepted one
// (the same street-name parts, ignoring case) is passed over. Create it with
// MakeMyUnk<CNamesListReader>(reader, generator, comparer).

#include "core/CMyArray.h"
#include "core/CMyUnkPtr.h"
#include "names/CRoadNameCompare.h"
#include "route/CLLNamesListReaderI.h"
#include "route/CNameGenI.h"
#include "route/CRoadNameI.h"

#include <cstdint>

class CNamesListReader
{
  public:
    CNamesListReader(CMyUnkPtr<CLLNamesListReaderI> reader,
                     CMyUnkPtr<CNameGenI> generator,
                     CMyUnkPtr<CRoadNameCompare> comparer);
    CNamesListReader(const CNamesListReader&) = delete;
    CNamesListReader& operator=(const CNamesListReader&) = delete;

    // The name slot s of the fetched row takes, accepted; empty when no field gives one that is
    // not a repetition.
    CMyUnkPtr<CRoadNameI> TakeSlotName(std::uint32_t slot);
    // Empties every entry and the accepted names (after a row).
    void ResetRow() noexcept;
    // Empties the accepted names.
    void ClearAccepted() noexcept;

    CLLNamesListReaderI& GetReader() const noexcept { return *m_reader; }
    const CMyUnkPtr<CRoadNameCompare>& GetComparer() const noexcept { return m_comparer; }

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CNamesListReader() = default;

  private:
    struct SEntry
    {
        CMyUnkPtr<CRoadNameI> name;
        std::uint8_t used = 0;
    };

    // Reads field f into its entry: true; false (the entry marked used) when it gives no name or
    // a repetition.
    bool ReadEntry(std::uint32_t f);
    bool IsAcceptedDuplicate(CRoadNameI& name) const;

    CMyArray<SEntry> m_entries;
    std::uint32_t m_slot = 0;
    std::uint32_t m_acceptedCount = 0;
    CMyArray<CMyUnkPtr<CRoadNameI>> m_accepted;
    CMyUnkPtr<CRoadNameCompare> m_comparer;
    CMyUnkPtr<CLLNamesListReaderI> m_reader;
    CMyUnkPtr<CNameGenI> m_generator;
};
