#pragma once

// The matchers that decide which fields of a traversal result's element tables become attribute
// columns of the wrapped traversal result, and under which attribute name.

#include "core/CMyArray.h"
#include "platform/qm/BString.h"

namespace rovadel::host
{
struct IField;
}

class CRVNetworkFieldMatcherI
{
  public:
    virtual ~CRVNetworkFieldMatcherI() = default;

    // Whether field becomes a column; when it does, its attribute name goes to attributeName.
    // A field whose name cannot be read is no column.
    virtual bool Match(rovadel::host::IField* field, qm::BString* attributeName) = 0;

  protected:
    CRVNetworkFieldMatcherI() = default;
    CRVNetworkFieldMatcherI(const CRVNetworkFieldMatcherI&) = default;
    CRVNetworkFieldMatcherI& operator=(const CRVNetworkFieldMatcherI&) = default;
};

// The accumulated values of a cost attribute: a field "Cumul_" followed by the attribute's name
// (at least one character) gives that name.
class CRVCumulativeAttributesMatcher final : public CRVNetworkFieldMatcherI
{
  public:
    bool Match(rovadel::host::IField* field, qm::BString* attributeName) override;
};

// The values of avoided restrictions: a field whose name contains one of the avoided names gives
// that name; of several names contained, the longest (of equal lengths, the one listed first), so
// that "Avoid_TollRoads" belongs to "TollRoads" and not to "Toll". The caller leaves the tables'
// role fields (ids, route id, positions, junction and edge ids) out of the scan.
class CRVSoftRestrictionAttributesMatcher final : public CRVNetworkFieldMatcherI
{
  public:
    bool Match(rovadel::host::IField* field, qm::BString* attributeName) override;

    // Appends an avoided restriction name.
    void AddName(const qm::BString& name) { m_names.Add(name); }
    const CMyArray<qm::BString>& GetNames() const noexcept { return m_names; }

  private:
    CMyArray<qm::BString> m_names;
};
