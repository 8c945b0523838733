/*
 * Writes texts from the sign that belongs to an item of the route. BindSignpostSource ties a
 * definition to the signpost table and to the network attribute that holds sign ids; GetSignId
 * then finds the item's id, and the token fetches that record. The destination tokens pass
 * themselves as string reader to the style's resource, whose expansion calls back for the sign's
 * fields while the record is held; the exit token writes a single field directly. Fields are
 * looked up when a sign is first found, and a table without them switches the token off from then
 * on.
 */
#include "tokens/CSignpostTokens.h"

#include "config/CDirConfigTokenI.h"
#include "core/CMyURLStrExImpl.h"
#include "core/CRDataType.h"
#include "core/Ensure.h"
#include "generator/CRouteItemI.h"
#include "language/CLngGenerationContext.h"
#include "network/CDataSourceCollection.h"
#include "network/CTableI.h"
#include "platform/win/Crt.h"
#include "route/CDirectionsNetworkI.h"
#include "route/SPathPosition.h"
#include "tokens/GetResourceToken.h"
#include "tokens/OutputRecordAccess.h"

#include <stdexcept>
#include <utility>

namespace
{

constexpr std::uint32_t kParamSignIdAttribute = 101;
constexpr std::uint32_t kRoadGroupRoundabout = 4;

// The first unindexed fields a table may hold: names past this index are never looked up.
constexpr std::uint32_t kMaxSignFields = 0x10000;

// The network's ROADGROUP, which the signpost tokens cannot do without.
std::uint32_t RequireRoadGroup(CDirectionsNetworkI& network)
{
    std::uint32_t index = kLngUnboundIndex;
    EnsureImplemented(network.FindAttribute(u"ROADGROUP", index));
    return index;
}

// name followed by the decimal i and suffix.
CMyString IndexedName(const char16_t* name, std::uint32_t i, const char16_t* suffix = u"")
{
    // A 32-bit number has at most ten decimal digits, so the buffer has room to spare. The name
    // "Branch" with 2 and "Dir" becomes "Branch2Dir".
    char16_t digits[16] = {};
    rovadel::crt::ultow(i, digits, 10);
    CMyString text(name);
    text += digits;
    text += suffix;
    return text;
}

// The number the item's value called name holds, when that is a non-empty String.
bool ReadTextNumberValue(CRouteItemI& item, const CMyString& name, std::int32_t& number)
{
    CMyUnkPtr<CMyStrURLIEx> values;
    CMyUnkPtr<CRDataType> value;
    if (name.IsEmpty() || !item.GetValues(values) || !values ||
        values->Get(name.GetText(), value) == 0 || !value || value->GetTypeId() != kRDTypeString)
        return false;
    // The text lives in the value: read it while the value is held.
    const char16_t* text = nullptr;
    // The static_cast checks nothing itself; it rests on the type id test above, which must stay
    // ahead of it.
    if (static_cast<CRStringType&>(*value).GetValue(text) == 0 || text == nullptr || text[0] == 0)
        return false;
    number = rovadel::crt::wtoi(text);
    return true;
}

// Keeps a sign's record current for one expansion, whatever the expansion throws.
class CCurrentRecord
{
  public:
    // The guard keeps a reference to the token's own slot, so it must not outlive the token.
    CCurrentRecord(CMyUnkPtr<CRecordI>& slot, CMyUnkPtr<CRecordI> record) noexcept : m_slot(slot)
    {
        m_slot = std::move(record);
    }
    // A copy would empty the slot when it is destroyed, while the other guard still counts on the
    // record.
    CCurrentRecord(const CCurrentRecord&) = delete;
    CCurrentRecord& operator=(const CCurrentRecord&) = delete;
    ~CCurrentRecord() { m_slot.Release(); }

  private:
    CMyUnkPtr<CRecordI>& m_slot;
};

} // namespace

void BindSignpostSource(const CMyUnkPtr<CDirConfigTokenI>& definition,
                        CDataSourceCollection* dataSources,
                        SSignpostSource& source)
{
    // Without data sources the source stays off and the definition is not even checked. With them,
    // a missing parameter throws, while a network without the attribute or a collection without
    // SIGNPOSTS merely leaves the source off.
    if (dataSources == nullptr)
        return;
    const char16_t* name = nullptr;
    if (!definition || definition->GetParam(kParamSignIdAttribute, name) == 0 || name == nullptr)
        throw std::runtime_error("User erro.");
    std::uint32_t attribute = kLngUnboundIndex;
    if (!source.network || !source.network->FindAttribute(name, attribute))
        return;
    std::uint32_t index = 0;
    if (!dataSources->Find(u"SIGNPOSTS", index))
        return;
    CMyUnkPtr<CCustomDataSourceI> signposts;
    // From here on the collection does list SIGNPOSTS, so failing to open it or to get its table
    // is an error, no longer a reason to stay off.
    Ensure(dataSources->GetItem(index, signposts) && signposts);
    Ensure(signposts->GetTable(source.table) && source.table);
    source.signAttribute = attribute;
    source.signAttributeName = name;
    // Set last, so that the flag implies a bound table, attribute and name; the tokens test it
    // before using any of them.
    source.enabled = 1;
}

bool GetSignId(SSignpostSource& source, const CLngGenerationContext* context, std::int32_t& id)
{
    CMyUnkPtr<CRouteItemI> item;
    std::uint32_t index = 0;
    ReadCurrentItem(context, item, index);
    // A number stored with the item under the attribute's name wins over the network, and is
    // accepted wherever on the road the item lies.
    if (ReadTextNumberValue(*item, source.signAttributeName, id))
        return true;
    SPathPosition p;
    item->GetPosition(p);
    // The network's sign counts only for an item exactly at the start of its element; one at
    // fraction 0.5 gets none.
    if (p.fraction != 0.0)
        return false;
    CDirectionsNetworkI& network = *source.network;
    const std::int32_t sign = network.GetIntValue(p.element, source.signAttribute);
    // Ids start at 0, so 0 is a real sign and a negative number means that the road has none.
    if (sign >= 0)
    {
        id = sign;
        return true;
    }
    // At a roundabout the sign stands on the road the roundabout is left by.
    std::uint32_t end = 0;
    // The element before the end road must be part of a roundabout: with an end road of 7, element
    // 6 must have road group 4, and the sign is read from element 7. End 0 is refused first
    // because it has no element before it.
    if (!ReadItemUInt32Value(*item, u"ROUNDABOUT_END_ROAD", end) || end == 0 ||
        source.roadGroup == kLngUnboundIndex ||
        network.GetIntValue(end - 1, source.roadGroup) !=
            static_cast<std::int32_t>(kRoadGroupRoundabout))
        return false;
    const std::int32_t endSign = network.GetIntValue(end, source.signAttribute);
    if (endSign < 0)
        return false;
    id = endSign;
    return true;
}

bool ReadRecordText(CRecordI& record, std::uint32_t field, CMyString& text)
{
    CMyUnkPtr<CRDataType> value;
    const char16_t* raw = nullptr;
    if (!record.GetValue(field, value) || !value || value->GetTypeId() != kRDTypeString ||
        static_cast<CRStringType&>(*value).GetValue(raw) == 0 || raw == nullptr)
        return false;
    // Copied while the value that owns raw is still held. A field of nothing but blanks is trimmed
    // to empty and counts as no text, so on false the caller's text may already have changed.
    text = raw;
    text.TrimLeft();
    text.TrimRight();
    return !text.IsEmpty();
}

CDestinationTokenBase::CDestinationTokenBase(const CMyUnkPtr<CDirConfigTokenI>& definition,
                                             CDataSourceCollection* dataSources,
                                             CMyUnkPtr<CDirectionsNetworkI> network,
                                             CLngTokenFactoryI& tokens,
                                             CMyUnkPtr<CLngTokenResultCache> cache)
    : m_cache(std::move(cache))
{
    EnsureImplemented(static_cast<bool>(network));
    m_source.network = std::move(network);
    BindSignpostSource(definition, dataSources, m_source);
    // The resource is demanded only when the source is on, since Generate returns the empty result
    // before reaching it otherwise.
    if (m_source.enabled != 0 &&
        !(GetResourceToken(0, definition, tokens, m_resource) && m_resource))
        throw std::runtime_error("User erro.");
    // Follows the data sources and not the enabled flag: ROADGROUP is required even when the
    // binding above left the source off.
    if (dataSources != nullptr)
        m_source.roadGroup = RequireRoadGroup(*m_source.network);
}

CDestinationTokenBase::~CDestinationTokenBase() = default;

void CDestinationTokenBase::Generate(const CLngGenerationContext* context,
                                     CMyUnkPtr<CLngTokenResultI>& result)
{
    m_record.Release();
    std::int32_t id = 0;
    if (m_source.enabled == 0 || !GetSignId(m_source, context, id))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    if (m_fieldsPrepared == 0)
    {
        // PrepareFields appends to the field list, so a second run would enter the fields twice.
        // It also waits until here because a virtual call from the base constructor would not
        // reach the derived class.
        m_fieldsPrepared = 1;
        m_source.enabled = PrepareFields() ? 1u : 0u;
        if (m_source.enabled == 0)
        {
            m_cache->GetEmptyResult(result);
            return;
        }
    }
    CMyUnkPtr<CRecordI> record;
    if (!m_source.table->GetRecord(static_cast<std::uint32_t>(id), record) || !record)
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    // Must stay alive across the Generate call below, during which GetString reads the record
    // through ReadField.
    const CCurrentRecord current(m_record, std::move(record));
    // The expansion gets its own context: the caller's data is carried over, while the resource's
    // strings are answered by this token's GetString.
    CLngGenerationContext expansion;
    expansion.callerData = context != nullptr ? context->callerData : nullptr;
    expansion.stringReader = this;
    CMyUnkPtr<CLngTokenResultI> expanded;
    m_resource->Generate(&expansion, expanded);
    m_cache->MakeVariableResult(expanded, result);
}

bool CDestinationTokenBase::ReadField(std::uint32_t field, CMyString& text)
{
    // Outside an expansion the slot is empty and the read simply fails.
    return m_record && ReadRecordText(*m_record, field, text);
}

bool CDestinationToken::PrepareFields()
{
    // The numbering may start at 0 or 1: a missing Toward0 is skipped, any later gap ends the
    // search. A table with Toward1, Toward2 and Toward4 yields two fields, and string 0 is then
    // Toward1.
    for (std::uint32_t i = 0; i < kMaxSignFields; ++i)
    {
        std::uint32_t field = 0;
        if (Table().FindField(IndexedName(u"Toward", i).GetText(), field))
            m_fields.Add(field);
        else if (i != 0)
            break;
    }
    return m_fields.GetSize() != 0;
}

bool CDestinationToken::GetString(std::uint32_t n, const char16_t*& text)
{
    // Compared in 64 bits so that a huge n stays huge: 0xFFFFFFFF as a signed 32-bit number would
    // be -1 and pass the test.
    if (static_cast<std::int64_t>(n) >= m_fields.GetSize() ||
        !ReadField(m_fields[static_cast<std::int32_t>(n)], m_text))
        return false;
    // The pointer leads into m_text and holds until the next GetString rewrites it.
    text = m_text.GetText();
    return true;
}

bool CBranchToken::PrepareFields()
{
    for (std::uint32_t i = 0; i < kMaxSignFields; ++i)
    {
        // A branch counts only with both of its fields, so Branch3 without Branch3Dir ends the
        // list just as a missing Branch3 does.
        SBranchFields fields{};
        if (Table().FindField(IndexedName(u"Branch", i).GetText(), fields.branch) &&
            Table().FindField(IndexedName(u"Branch", i, u"Dir").GetText(), fields.direction))
            m_fields.Add(fields);
        else if (i != 0)
            break;
    }
    return m_fields.GetSize() != 0;
}

bool CBranchToken::GetString(std::uint32_t n, const char16_t*& text)
{
    if (static_cast<std::int64_t>(n) >= m_fields.GetSize())
        return false;
    const SBranchFields& fields = m_fields[static_cast<std::int32_t>(n)];
    // The name is needed, the direction optional: "A" with "North" gives "A North", "A" alone
    // stays "A", and a direction without a name gives no string.
    if (!ReadField(fields.branch, m_text))
        return false;
    CMyString direction;
    if (ReadField(fields.direction, direction))
    {
        m_text += u' ';
        m_text += direction;
    }
    text = m_text.GetText();
    return true;
}

CSPExitToken::CSPExitToken(const CMyUnkPtr<CDirConfigTokenI>& definition,
                           CDataSourceCollection* dataSources,
                           CMyUnkPtr<CDirectionsNetworkI> network,
                           CMyUnkPtr<CLngTokenResultCache> cache)
    : m_cache(std::move(cache))
{
    EnsureImplemented(static_cast<bool>(network));
    m_source.network = std::move(network);
    BindSignpostSource(definition, dataSources, m_source);
    // Required here even without data sources, unlike in the destination tokens.
    m_source.roadGroup = RequireRoadGroup(*m_source.network);
}

CSPExitToken::~CSPExitToken() = default;

void CSPExitToken::Generate(const CLngGenerationContext* context,
                            CMyUnkPtr<CLngTokenResultI>& result)
{
    std::int32_t id = 0;
    if (m_source.enabled == 0 || !GetSignId(m_source, context, id))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    if (m_fieldPrepared == 0)
    {
        m_fieldPrepared = 1;
        if (!m_source.table->FindField(u"ExitName", m_exitField))
            m_source.enabled = 0;
    }
    CMyUnkPtr<CRecordI> record;
    CMyString text;
    // The flag is tested again because the field lookup just above may have cleared it;
    // m_exitField is usable only while it is set.
    if (m_source.enabled == 0 ||
        !m_source.table->GetRecord(static_cast<std::uint32_t>(id), record) || !record ||
        !ReadRecordText(*record, m_exitField, text))
    {
        m_cache->GetEmptyResult(result);
        return;
    }
    MakeTextTokenResult(text.GetText(), result);
}
