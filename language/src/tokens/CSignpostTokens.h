#pragma once

// The signpost tokens: the destinations, branches and exit name of the highway sign at the road
// where the item's maneuver begins. The signs are records of the "SIGNPOSTS" data source, found by
// the sign id the network's sign attribute carries. Destination and Branch expand a text of the
// style in which "String" reads string n of the sign.

#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "language/CLngTokenStringReaderI.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstdint>

class CDataSourceCollection;
class CDirConfigTokenI;
class CDirectionsNetworkI;
class CLngTokenFactoryI;
class CRecordI;
class CTableI;

// An attribute index that is not bound.
inline constexpr std::uint32_t kLngUnboundIndex = 0xFFFFFFFFu;

// Where a signpost token finds its signs.
struct SSignpostSource
{
    std::uint32_t signAttribute = kLngUnboundIndex;
    CMyString signAttributeName;
    std::uint32_t enabled = 0;
    std::uint32_t roadGroup = kLngUnboundIndex;
    CMyUnkPtr<CTableI> table;
    CMyUnkPtr<CDirectionsNetworkI> network;
};

// Binds the sign attribute named by the definition's "SignIDAttribute" and the "SIGNPOSTS" table,
// when there is a data source collection; the source stays disabled when the network has no such
// attribute or the collection no such source. Throws std::runtime_error "User erro." without
// "SignIDAttribute", "Generic exception" when the source or its table cannot be fetched.
void BindSignpostSource(const CMyUnkPtr<CDirConfigTokenI>& definition,
                        CDataSourceCollection* dataSources,
                        SSignpostSource& source);

// The sign id of the item being written: the item's value named like the sign attribute, else
// the sign attribute at the element where the item begins (only when it begins at the element's
// start), else the sign of a roundabout's end road. False when there is none. Throws
// std::runtime_error "Generic exception" when the item cannot be read.
bool GetSignId(SSignpostSource& source, const CLngGenerationContext* context, std::int32_t& id);

// The String text of a record's field trimmed of white space at both ends (U+001C..U+001F
// excepted); false when the field holds no String or the text is empty.
bool ReadRecordText(CRecordI& record, std::uint32_t field, CMyString& text);

// The base of Destination and Branch: the sign's record is current while Resource 0 expands, with
// this token as its string reader.
class CDestinationTokenBase : public CLngTokenI, public CLngTokenStringReaderI
{
  public:
    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;
    // Finds the token's fields in the signpost table (once, at the first sign): true when at
    // least one was found.
    virtual bool PrepareFields() = 0;

  protected:
    // Binds the signposts; with the source enabled Resource 0 is required ("User erro."), and with
    // a data source collection ROADGROUP ("Not implemented").
    CDestinationTokenBase(const CMyUnkPtr<CDirConfigTokenI>& definition,
                          CDataSourceCollection* dataSources,
                          CMyUnkPtr<CDirectionsNetworkI> network,
                          CLngTokenFactoryI& tokens,
                          CMyUnkPtr<CLngTokenResultCache> cache);
    ~CDestinationTokenBase() override;

    // The current sign's text of field into text; false without one.
    bool ReadField(std::uint32_t field, CMyString& text);
    CTableI& Table() noexcept { return *m_source.table; }

  private:
    SSignpostSource m_source;
    std::uint32_t m_fieldsPrepared = 0;
    CMyUnkPtr<CLngTokenI> m_resource;
    CMyUnkPtr<CRecordI> m_record;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};

// "Destination": string n is the sign's n-th "Toward" field (Toward0, Toward1, ...).
class CDestinationToken : public CDestinationTokenBase
{
  public:
    using CDestinationTokenBase::CDestinationTokenBase;

    bool PrepareFields() override;
    bool GetString(std::uint32_t n, const char16_t*& text) override;

  private:
    CMyArray<std::uint32_t> m_fields;
    CMyString m_text;
};

// "Branch": string n is the sign's n-th "Branch" field, followed by one blank and its "Dir" field
// when that has text.
class CBranchToken : public CDestinationTokenBase
{
  public:
    using CDestinationTokenBase::CDestinationTokenBase;

    bool PrepareFields() override;
    bool GetString(std::uint32_t n, const char16_t*& text) override;

  private:
    struct SBranchFields
    {
        std::uint32_t branch;
        std::uint32_t direction;
    };
    CMyArray<SBranchFields> m_fields;
    CMyString m_text;
};

// "SignpostExit": the sign's "ExitName"; nothing, now and later, on a table without that field.
class CSPExitToken : public CLngTokenI
{
  public:
    // Binds the signposts and requires ROADGROUP ("Not implemented").
    CSPExitToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                 CDataSourceCollection* dataSources,
                 CMyUnkPtr<CDirectionsNetworkI> network,
                 CMyUnkPtr<CLngTokenResultCache> cache);
    ~CSPExitToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    SSignpostSource m_source;
    std::uint32_t m_exitField = kLngUnboundIndex;
    std::uint32_t m_fieldPrepared = 0;
    CMyUnkPtr<CLngTokenResultCache> m_cache;
};
