#pragma once

// The named data sources of a network's directions setup (signposts, road splits, landmark
// tables). Sources put in from outside stay; any other name is opened from the host workspace on
// first use and kept until the setup builder closes the sources opened here.

#include "core/CMyUnkPtr.h"
#include "network/CCustomDataSourceI.h"

#include <cstdint>

namespace rovadel::host
{
struct IWorkspace;
}

// The first table id the collections give to tables they open; each further one takes the next
// number, process-wide, so these ids never meet a network source id.
inline constexpr std::uint32_t kFirstOpenedTableId = 1000000;

class CDataSourceCollection
{
  public:
    virtual ~CDataSourceCollection() = default;

    virtual std::uint32_t GetCount() = 0;
    // The index of the source called name, ignoring case; a name not held yet is opened as a
    // table of the workspace. False when neither finds it. Never throws.
    virtual bool Find(const char16_t* name, std::uint32_t& index) = 0;
    // Source index (below the count) into source: true; false for an index out of range.
    virtual bool GetItem(std::uint32_t index, CMyUnkPtr<CCustomDataSourceI>& source) = 0;
    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    CDataSourceCollection() = default;
    CDataSourceCollection(const CDataSourceCollection&) = default;
    CDataSourceCollection& operator=(const CDataSourceCollection&) = default;
};

// The collection the initialized data keeps for its whole life.
class CDeferredAoDataSourceCollI : public CDataSourceCollection
{
  public:
    // Puts source in: it replaces the source of the same name (ignoring case), else it is
    // appended. Either way it is no longer taken for one opened here.
    virtual void SetDataSource(const CMyUnkPtr<CCustomDataSourceI>& source) = 0;
    // The workspace names are opened from (null for none).
    virtual void SetWorkspace(rovadel::host::IWorkspace* workspace) = 0;
    // The workspace, not counted; null for none.
    virtual rovadel::host::IWorkspace* GetWorkspace() = 0;
    // Removes the sources opened here, so that they open again on their next use.
    virtual void RemoveOpenedSources() = 0;
};

// A new collection without sources or workspace. Throws std::bad_alloc only.
CMyUnkPtr<CDeferredAoDataSourceCollI> CreateDeferredDataSourceCollection();
