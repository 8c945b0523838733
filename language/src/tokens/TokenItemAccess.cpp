/*
 * Gives token code checked access to the route record behind a generation context, turning missing
 * data into exceptions. A token gets the record from OutputRecordOf first; the readers that take
 * that record then use its items and path without testing the pointers again. Named item values
 * are checked for presence and type before they are cast. SetGeneratedManeuverType writes back
 * into data the item holds, so its result depends on earlier calls for the same item.
 */
#include "tokens/TokenItemAccess.h"

#include "core/CMyURLStrExImpl.h"
#include "core/CRDataType.h"
#include "core/CVoidHndlVImp.h"
#include "generator/CRouteItemI.h"
#include "generator/RouteItems.h"
#include "generator/SDirOutputRecord.h"
#include "language/CLngGenerationContext.h"
#include "language/CStringGenerationDataI.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CPathI.h"
#include "route/ShapeCutting.h"
#include "tokens/CLngTokenResultCache.h"

#include <cstring>
#include <stdexcept>

namespace
{

// The configuration's maneuver-type numbers of the six turns and of the compound turns.
constexpr std::uint32_t kBearLeft = 4;
constexpr std::uint32_t kBearRight = 5;
constexpr std::uint32_t kTurnLeft = 6;
constexpr std::uint32_t kTurnRight = 7;
constexpr std::uint32_t kSharpLeft = 8;
constexpr std::uint32_t kSharpRight = 9;
constexpr std::uint32_t kTurnLeftRight = 24;
constexpr std::uint32_t kTurnRightLeft = 25;
constexpr std::uint32_t kTurnRightRight = 26;
constexpr std::uint32_t kTurnLeftLeft = 27;

// Bear, plain and sharp turns count alike, so joining drops the strength: 4 then 8 gives 27, just
// as 6 then 6 does.
bool IsLeftTurn(std::uint32_t type) noexcept
{
    return type == kBearLeft || type == kTurnLeft || type == kSharpLeft;
}

bool IsRightTurn(std::uint32_t type) noexcept
{
    return type == kBearRight || type == kTurnRight || type == kSharpRight;
}

// The type stored after a turn of type next follows the stored one.
std::uint32_t JoinTurns(std::uint32_t stored, std::uint32_t next) noexcept
{
    if (IsLeftTurn(stored) && IsLeftTurn(next))
        return kTurnLeftLeft;
    if (IsLeftTurn(stored) && IsRightTurn(next))
        return kTurnLeftRight;
    if (IsRightTurn(stored) && IsLeftTurn(next))
        return kTurnRightLeft;
    if (IsRightTurn(stored) && IsRightTurn(next))
        return kTurnRightRight;
    // Compound types are neither left nor right, so a third turn replaces the pair instead of
    // extending it: stored 24 followed by 6 gives 6.
    return next;
}

// The item's generation data, or an empty pair.
CMyUnkPtr<CStringGenerationDataI> GenerationDataOf(CRouteItemI& item)
{
    CMyUnkPtr<CStringGenerationDataI> data;
    CMyUnkPtr<CMyStrURLIEx> values;
    CMyUnkPtr<CRDataType> value;
    // The type id must be tested before the static_cast below, which checks nothing itself.
    if (!item.GetValues(values) || !values || values->Get(u"GenerateData", value) == 0 || !value ||
        value->GetTypeId() != kRDTypeVoid)
        return data;
    CVoidHndlVInt* handle = nullptr;
    // A void value can carry handles of other kinds, so the type name is compared by its text
    // before the handle fills the pair.
    if (static_cast<CRVoidType*>(value.Get())->GetValue(handle) == 0 || handle == nullptr ||
        std::strcmp(handle->GetTypeName(), kVoidHandleTypeName) != 0)
        return data;
    handle->Get(data);
    return data;
}

} // namespace

namespace detail
{

void ThrowTokenFailure(ETokenFailure failure)
{
    switch (failure)
    {
    case ETokenFailure::UserError:
        throw std::runtime_error("User erro.");
    case ETokenFailure::GenericException:
        throw std::runtime_error("Generic exception");
    case ETokenFailure::NotImplemented:
        break;
    }
    // Reached for NotImplemented and for a value outside the enumerators, so the function never
    // returns, as its noreturn declaration requires.
    throw std::runtime_error("Not implemented");
}

const SDirOutputRecord& OutputRecordOf(const CLngGenerationContext* context, ETokenFailure failure)
{
    // The cast is unchecked: callerData must point to an SDirOutputRecord whenever it is not null.
    const auto* record =
        context != nullptr ? static_cast<const SDirOutputRecord*>(context->callerData) : nullptr;
    if (record == nullptr || record->items == nullptr || record->path == nullptr)
        ThrowTokenFailure(failure);
    return *record;
}

void ReadItemAt(const SDirOutputRecord& record,
                std::uint32_t index,
                ETokenFailure failure,
                CMyUnkPtr<CRouteItemI>& item)
{
    // A successful answer that leaves the pair empty counts as a failure too, so callers may
    // dereference item.
    if (!record.items->GetItem(index, item) || !item)
        ThrowTokenFailure(failure);
}

void ReadCurrentItem(const SDirOutputRecord& record,
                     ETokenFailure failure,
                     CMyUnkPtr<CRouteItemI>& item,
                     std::uint32_t& index)
{
    index = record.items->GetCurrentIndex();
    // With no items the count is 0 and this test fails for every index. The index has already been
    // written to the caller's variable when the exception leaves.
    if (index >= record.items->GetCount())
        ThrowTokenFailure(failure);
    ReadItemAt(record, index, failure, item);
}

bool GetItemUInt32(CRouteItemI& item, const char16_t* name, std::uint32_t& value)
{
    CMyUnkPtr<CMyStrURLIEx> values;
    CMyUnkPtr<CRDataType> data;
    if (!item.GetValues(values) || !values || values->Get(name, data) == 0 || !data ||
        data->GetTypeId() != kRDTypeUINT32)
        return false;
    // Written only after all the tests pass, so a default the caller put in value survives a false
    // answer.
    value = static_cast<CRUINT32Type*>(data.Get())->GetValue();
    return true;
}

std::uint32_t ItemRoadElement(CRouteItemI& item)
{
    std::uint32_t element = 0;
    // Presence decides, not the number: a stored element 0 is returned and does not fall back to
    // the position.
    if (GetItemUInt32(item, u"MANEUVER_END_ROAD", element))
        return element;
    SPathPosition position;
    item.GetPosition(position);
    return position.element;
}

SPathPosition NextItemPosition(const SDirOutputRecord& record, std::uint32_t index)
{
    SPathPosition next;
    if (!FindNextItemPosition(record.path->GetElementCount(), *record.items, index, next))
        ThrowTokenFailure(ETokenFailure::UserError);
    return next;
}

SPointF64 GetRoutePointAtPosition(const SDirOutputRecord& record,
                                  CDirectionsNetworkI& network,
                                  std::uint32_t shapeAttribute,
                                  const SPathPosition& position)
{
    const CMyUnkPtr<CDirShapeI> shape = network.GetShapeValue(position.element, shapeAttribute);
    if (!shape)
        ThrowTokenFailure(ETokenFailure::NotImplemented);
    SPointF64 point{};
    if (record.shapeBuffer != nullptr)
        GetShapePointAtFraction(*record.shapeBuffer, *shape, position.fraction, point);
    else
    {
        // A record without scratch space measures with the network's own calculator.
        SPolylineBuffer buffer;
        // The local buffer needs its calculator before the shape is measured, so this comes ahead
        // of the cut.
        network.GetTables(buffer.calculator);
        GetShapePointAtFraction(buffer, *shape, position.fraction, point);
    }
    return point;
}

void SetGeneratedManeuverType(CRouteItemI& item, std::uint32_t type)
{
    const CMyUnkPtr<CStringGenerationDataI> data = GenerationDataOf(item);
    if (!data)
        return;
    std::uint32_t stored = 0xFFFFFFFFu;
    // The reset keeps the marker whatever a failed read left behind. As the marker is no turn,
    // JoinTurns then returns type unchanged.
    if (!data->GetValue(stored))
        stored = 0xFFFFFFFFu;
    // Repeating a call changes the outcome: type 6 on an item without a stored value stores 6, and
    // a second 6 turns it into 27.
    data->SetValue(JoinTurns(stored, type));
}

void GenerateSubToken(const CMyUnkPtr<CLngTokenI>& token,
                      const CLngGenerationContext* context,
                      CLngTokenResultCache& cache,
                      CMyUnkPtr<CLngTokenResultI>& result)
{
    if (!token)
    {
        cache.GetEmptyResult(result);
        return;
    }
    CMyUnkPtr<CLngTokenResultI> generated;
    // The token writes into a local pair, so if it throws, result keeps what the caller had in it.
    token->Generate(context, generated);
    cache.MakeVariableResult(generated, result);
}

} // namespace detail
