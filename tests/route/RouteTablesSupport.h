#pragma once

// Helpers of the tests of the table-reading evaluators: paths over the stretches of an ASCII map,
// the directions setup of a test network, and a table that counts and records its selections.

#include "com/ClassFactory.h"
#include "config/CDirSetupI.h"
#include "config/IDirectionsEngineInitializedData.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "core/CMyUnkWrap.h"
#include "network/CTableI.h"
#include "route/CPathElementIm.h"
#include "route/CPathIm.h"
#include "route/SourceClassTable.h"
#include "support/network/NetworkBuilder.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace rovadel::test
{
// A path of edge elements over the map's stretches ("ab" travels from a to b), element ids
// 1, 2, ... in order.
inline CMyUnkPtr<CPathIm> PathOfStretches(const NetworkBuilder& net,
                                          const std::vector<std::string>& stretches)
{
    CMyUnkPtr<CPathIm> path = MakeMyUnk<CPathIm>();
    std::uint32_t id = 0;
    for (const std::string& ab : stretches)
    {
        const NetworkBuilder::Stretch s = net.StretchOf(ab.at(0), ab.at(1));
        CMyUnkPtr<CPathElementIm> element = MakeMyUnk<CPathElementIm>();
        element->SetElementType(kElementKindEdge);
        element->SetElementID(++id);
        element->SetDirection(s.from <= s.to ? 1u : 0u);
        element->SetSourceID(static_cast<std::uint32_t>(s.sourceId));
        element->SetSourceOID(static_cast<std::uint32_t>(s.oid));
        element->SetSourcePositions(s.from * 100.0, s.to * 100.0);
        path->AddElement(element);
    }
    return path;
}

// The class ids of the builder's host tables: each source's id.
inline CSourceClassTable ClassesOfSources(std::uint32_t count)
{
    CSourceClassTable classes;
    for (std::uint32_t id = 1; id <= count; ++id)
        classes.Add(id, id);
    return classes;
}

// The directions setup of a dataset, as the initialized data builds it.
inline CMyUnkPtr<CDirSetupI> SetupOf(host::INetworkDataset* dataset)
{
    ComPtr<IDirectionsEngineInitializedData> data;
    EXPECT_EQ(rovadel::com::ClassFactory<RVDirectionsEngineInitializedData>::CreateInstance(
                  nullptr, IidOf<IDirectionsEngineInitializedData>(), data.PutVoid()),
              S_OK);
    CMyUnkPtr<CDirSetupI> setup;
    EXPECT_EQ(data->Initialize(dataset), S_OK);
    EXPECT_EQ(data->SetSourceContainer(dataset), S_OK);
    EXPECT_EQ(data->CopyDirectionsSetup(setup), S_OK);
    return setup;
}

// A table that forwards to another and records the where clause of every selection.
class CountingTable : public CTableI
{
  public:
    explicit CountingTable(CMyUnkPtr<CTableI> inner) : m_inner(std::move(inner)) {}

    std::uint32_t GetFieldCount() override { return m_inner->GetFieldCount(); }
    bool GetField(std::uint32_t index, CMyUnkPtr<CAttFieldI>& field) override
    {
        return m_inner->GetField(index, field);
    }
    bool FindField(const char16_t* name, std::uint32_t& index) override
    {
        return m_inner->FindField(name, index);
    }
    std::uint32_t GetRecordCount() override { return m_inner->GetRecordCount(); }
    bool Reserved1() override { return false; }
    bool Reserved2() override { return false; }
    bool GetRecord(const std::uint32_t& id, CMyUnkPtr<CRecordI>& record) override
    {
        return m_inner->GetRecord(id, record);
    }
    bool SelectInExtent(std::uint32_t field,
                        const SEnvelopeF64& extent,
                        double distance,
                        CMyUnkPtr<CRecBrowserI>& browser) override
    {
        return m_inner->SelectInExtent(field, extent, distance, browser);
    }
    bool Select(const char16_t* where, CMyUnkPtr<CRecBrowserI>& browser) override
    {
        clauses.emplace_back(where != nullptr ? where : u"");
        return !refuseSelect && m_inner->Select(where, browser);
    }
    bool GetValueColumn(std::uint32_t field, CMyUnknownIPtr& column) override
    {
        return m_inner->GetValueColumn(field, column);
    }
    void Reset() override
    {
        ++resets;
        m_inner->Reset();
    }
    std::uint32_t GetClassId() override { return m_inner->GetClassId(); }
    std::uint32_t GetSourceId() override { return m_inner->GetSourceId(); }

    // The number of ids in each recorded clause.
    std::vector<std::size_t> IdCounts() const
    {
        std::vector<std::size_t> counts;
        for (const std::u16string& c : clauses)
            counts.push_back(
                c.find(u'(') == std::u16string::npos
                    ? 0
                    : 1 + static_cast<std::size_t>(std::count(c.begin(), c.end(), u',')));
        return counts;
    }

    std::vector<std::u16string> clauses;
    bool refuseSelect = false;
    int resets = 0;

  private:
    CMyUnkPtr<CTableI> m_inner;
};

// Expects body to throw std::runtime_error with text.
template <class F> void ExpectRuntimeError(F&& body, const char* text)
{
    try
    {
        body();
        ADD_FAILURE() << "no exception, expected " << text;
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), text);
    }
}
} // namespace rovadel::test
