#pragma once

// CSignPostsIm: the signposts of a setup: the streets table, its "Sequence" numbering and the
// field names. Created with MakeMyUnk<CSignPostsIm>().

#include "config/CDirSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"

#include <cstdint>

class CSignPostsIm : public CSignPostsI
{
  public:
    CSignPostsIm();
    ~CSignPostsIm() override;
    CSignPostsIm(const CSignPostsIm&) = delete;
    CSignPostsIm& operator=(const CSignPostsIm&) = delete;

    std::uint32_t GetLastSequence() override;
    std::uint32_t GetFirstSequence() override;
    bool GetStreetsTable(CMyUnkPtr<CTableI>& table) override;
    bool GetName(std::uint32_t index, const char16_t*& text) override;

    // Stores the streets table and probes its numbering with "Sequence" = n selections: a row 0
    // makes the first sequence 0, else it is 1; the last sequence is the number before the first
    // one without a row. False when a selection fails (the table stays stored but is not handed
    // out).
    bool SetStreetsTable(const CMyUnkPtr<CTableI>& table);
    // Replaces the name of the first entry of index, else appends one.
    void SetName(std::uint32_t index, const char16_t* name);

  private:
    struct SName
    {
        std::uint32_t index = 0;
        CMyString name;
    };

    std::uint32_t m_lastSequence = 0;
    std::uint32_t m_firstSequence = 0;
    CMyUnkPtr<CTableI> m_table;
    std::uint32_t m_ready = 0;
    CMyArray<SName> m_names;
};
