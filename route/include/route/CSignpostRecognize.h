#pragma once

// CSignpostRecognize: which signpost a driver passes at the end of a route element and then
// follows. The signpost streets table holds one row per street of a signpost: sequence 1 is the
// stretch at whose end the sign stands, higher sequences (or the one sequence-0 street of tables
// numbered from 0) the streets the route must take afterwards. Rows are loaded once per route,
// with one selection per 100 route elements by "EdgeFID". Created with
// MakeMyUnk<CSignpostRecognize>(), initialised once by the attributes factory.

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "route/SourceClassTable.h"

#include <cstdint>

class CPathElementI;
class CPathI;
class CSignPostsI;
class CTableI;
class CTablesCollI;

class CSignpostRecognize
{
  public:
    CSignpostRecognize();
    CSignpostRecognize(const CSignpostRecognize&) = delete;
    CSignpostRecognize& operator=(const CSignpostRecognize&) = delete;

    // Keeps the setup, binds the six fields of its streets table and reads the class id of every
    // source table. A missing streets table, field name or field throws std::runtime_error
    // "Generic exception"; unreadable source tables "Not implemented".
    void Init(const CMyUnkPtr<CTablesCollI>& tables, const CMyUnkPtr<CSignPostsI>& signposts);
    // Binds the path; its rows are loaded on the next recognition.
    void SetPath(const CMyUnkPtr<CPathI>& path);
    // Resets the streets table and forgets the path and its rows.
    void Clear();
    // True and the signpost's id when a signpost stands at the end of element k (the path's
    // element k) and the route then takes its direction. An element whose network source has no
    // source table carries no sign. A refused selection, an unreadable element or row value, or
    // a row value of another type throws "Generic exception"; a following element that cannot
    // be read "Not implemented".
    bool Recognize(std::uint32_t k, const CPathElementI& element, std::uint32_t& signpostId);

    virtual CMyUnknownI* GetUnknown() = 0;

  protected:
    virtual ~CSignpostRecognize();

  private:
    struct SElementEntry
    {
        std::uint32_t hasRows = 0;
        std::uint32_t objectId = 0;
    };
    struct SRow
    {
        std::uint32_t signpostId = 0;
        std::uint32_t sequence = 0;
        std::uint32_t classId = 0;
        std::uint32_t objectId = 0;
        double from = 0.0;
        double to = 0.0;
    };
    struct SLastSequence
    {
        std::uint32_t signpostId = 0;
        std::uint32_t lastSequence = 0;
    };
    // An element's source class, object and stretch (fractions in travel order).
    struct SDescription
    {
        std::uint32_t classId = 0;
        std::uint32_t objectId = 0;
        double from = 0.0;
        double to = 0.0;
    };

    void Load();
    void LoadLastSequences();
    // False when the element's source has no source table.
    bool Describe(const CPathElementI& element, SDescription& d) const;
    // The same for path element j; an element that cannot be read throws "Not implemented".
    bool DescribeFollowing(std::uint32_t j, SDescription& d) const;
    bool FollowsSequenceZero(const SRow& sign, std::uint32_t k) const;
    bool FollowsStreets(const SRow& sign, std::uint32_t k) const;
    bool HasSequence(std::uint32_t signpostId, std::uint32_t sequence) const noexcept;
    bool LastSequenceIs(std::uint32_t signpostId, std::uint32_t sequence) const noexcept;

    CMyUnkPtr<CSignPostsI> m_setup;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_count = 0;
    CMyUnkPtr<CTableI> m_table;
    std::uint32_t m_firstSequence = 1;
    std::uint32_t m_lastSequence = 0;
    // EdgeFCID, EdgeFID, EdgeFrmPos, EdgeToPos, SignPostID, Sequence.
    std::uint32_t m_fields[6] = {};
    CMyString m_names[6];
    CSourceClassTable m_classes;
    CMyVector<SElementEntry> m_elements;
    CMyVector<SRow> m_rows;
    CMyVector<SLastSequence> m_lastSequences;
};
