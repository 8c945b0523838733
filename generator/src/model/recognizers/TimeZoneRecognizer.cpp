// The time-zone recognizer: changes of the UTC offset along a route part and at its stops.

#include "core/CMyDateTime.h"
#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/CDirStopI.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "generator/Recognizers.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

namespace
{
// The offset of stop of the path's stops; false when there is no such stop or it has none.
bool GetStopOffset(const CMyUnkPtr<CDirStopsCollI>& stops, std::uint32_t stop, double& offset)
{
    CMyUnkPtr<CDirStopI> found;
    if (!stops || !stops->GetItem(stop, found) || !found)
        return false;
    CMyDateTime value;
    if (!found->GetUTCOffset(value))
        return false;
    // The offset is the plain number in the date field. Recognize subtracts it from the UTC shift
    // of elements, so both have to be in the same unit.
    offset = value.date;
    return true;
}
} // namespace

CTimeZoneRecognizer::CTimeZoneRecognizer(std::uint32_t recognizerId) noexcept
    : m_recognizerId(recognizerId)
{
}

// Returns false and leaves offset unchanged when the element has no UTC shift, which callers treat
// as no known change. The element itself must exist, so callers pass indices below the element
// count.
bool CTimeZoneRecognizer::GetElementOffset(std::uint32_t element, double& offset) const
{
    CMyUnkPtr<CPathElementI> held;
    const CPathElementI* found = GetPath() ? ElementAt(*GetPath(), element, held) : nullptr;
    EnsureImplemented(found != nullptr);
    SNullableDouble shift;
    if (!found->GetUTCShift(shift))
        return false;
    offset = shift.value;
    return true;
}

void CTimeZoneRecognizer::Emit(CRecognitionResultColl& results,
                               std::uint32_t index,
                               double change,
                               std::uint32_t stopIndex) const
{
    const SPathPosition position = GetIndexPosition(index);
    // A change is at a stop when it is filed under a part other than that of the element at its
    // position. If part 1 begins at index 5, a change on arrival carries part 0 and gives 1.0,
    // while a change on departure carries part 1 and gives 0.0.
    const bool atStop = index == GetElementCount() || GetStopIndexOf(position.element) != stopIndex;
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrTimeZoneChange, change);
    data->SetDouble(kRecAttrTimeZoneAtStop, atStop ? 1.0 : 0.0);
    AddResult(results, m_recognizerId, position, position, stopIndex, data);
}

bool CTimeZoneRecognizer::Recognize(std::uint32_t index,
                                    CMyUnkPtr<CRecognitionResultCollI>& results)
{
    const std::uint32_t n = GetElementCount();
    if (n == 0)
        return false;
    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    double before = 0.0;
    double after = 0.0;
    // Within a route part two neighbouring elements are compared. Index 0, index n and the first
    // element of a new part go to the other branch, where the stop's own offset stands between
    // them.
    if (index > 0 && index < n && GetStopIndexOf(index - 1) == GetStopIndexOf(index))
    {
        // Both offsets must be known before they are compared, since an element without one would
        // otherwise be read as 0 and produce a false change.
        if (GetElementOffset(index, after) && GetElementOffset(index - 1, before) &&
            after - before != 0.0)
            Emit(*coll, index, after - before, GetStopIndexOf(index));
    }
    else
    {
        CMyUnkPtr<CDirStopsCollI> stops;
        GetPath()->GetStops(stops);
        double stopOffset = 0.0;
        if (index >= 1)
        {
            // Part p ends at stop p + 1, so the last element of the part is compared with that
            // stop. An element at 1 and a stop at 2 give a change of 1.
            const std::uint32_t part = GetStopIndexOf(index - 1);
            if (GetStopOffset(stops, part + 1, stopOffset) && GetElementOffset(index - 1, before) &&
                stopOffset != before)
                Emit(*coll, index, stopOffset - before, part);
        }
        if (index < n)
        {
            // The way out of the stop is a separate step, and one index can give two results:
            // offsets of 1 before, 2 at the stop and 3 after give a change of 1 on arrival and
            // another 1 on departure.
            const std::uint32_t part = GetStopIndexOf(index);
            if (GetElementOffset(index, after) && GetStopOffset(stops, part, stopOffset) &&
                after != stopOffset)
                Emit(*coll, index, after - stopOffset, part);
        }
    }
    // The collection was created before the comparisons, so its count, not a null pointer, tells
    // whether there was a change.
    if (coll->GetCount() == 0)
        return false;
    results = coll;
    return true;
}
