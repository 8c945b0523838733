#pragma once

// RVCompactStreetDirectionSummary: the totals and extent of a route's compact street directions
// (com/IRVCompactStreetDirections.h), with one stream form and one XML form at every document
// version.

#include "PersistedResult.h"
#include "com/ClassIds.h"
#include "com/IRVCompactStreetDirections.h"
#include "host/geometry/Envelope.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/qm/XmlSerialize.h"

#include <cstdint>

namespace rovadel::com
{
// What the summary's stream and XML forms hold.
struct CompactSummaryFields
{
    double totalLength = 0.0;
    double totalTime = 0.0;
    double totalDriveTime = 0.0;
    ComPtr<host::IEnvelope> envelope;
};

class RVCompactStreetDirectionSummary final
    : public PersistedResult<RVCompactStreetDirectionSummary,
                             CompactSummaryFields,
                             IRVCompactStreetDirectionSummary,
                             IRVCompactStreetDirectionSummaryImpl>
{
  public:
    static constexpr const CLSID& kClassId = CLSID_RVCompactStreetDirectionSummary;
    static constexpr char16_t kClassName[] = u"RVCompactStreetDirectionSummary";
    static constexpr char16_t kErrorSource[] = u"\"tovuRovadel.RVCompactStreetDirectionSummary\"";
    // Supported from document version 3, the 9.3 namespace; dirty after a write.
    static constexpr std::int32_t kMinimumVersion = 3;
    static constexpr bool kTracksDirty = true;
    // The one version of the stream form, written at every document version.
    static constexpr std::int16_t kStreamVersion = 0;

    // Zero totals, no envelope; clean.
    RVCompactStreetDirectionSummary() noexcept = default;

    // IRVCompactStreetDirectionSummary
    HRESULT get_TotalLength(double* length) override;
    HRESULT get_TotalTime(double* time) override;
    HRESULT get_TotalDriveTime(double* time) override;
    HRESULT get_Envelope(host::IEnvelope** envelope) override;

    // IRVCompactStreetDirectionSummaryImpl: every write that succeeds marks the object dirty.
    HRESULT put_TotalLength(double length) override;
    HRESULT put_TotalTime(double time) override;
    HRESULT put_TotalDriveTime(double time) override;
    HRESULT putref_Envelope(host::IEnvelope* envelope) override;

    // Stream form: int16 version 0, the three totals, then the envelope as an object, whatever the
    // document version; Load takes the version 0 form (a negative version too) and refuses newer
    // ones (E_FAIL).
    HRESULT WriteForm(IStream* stream, std::int32_t clearDirty);
    HRESULT ReadForm(IStream* stream, CompactSummaryFields& read);
    // XML form: type "RVCompactStreetDirectionSummary"; "TotalLength", "TotalTime",
    // "TotalDriveTime", and "Envelope" when one is held; absent elements keep their fields.
    HRESULT WriteXml(IXMLSerializeData* data);
    HRESULT ReadXml(IXMLSerializeData* data, CompactSummaryFields& read);
};
} // namespace rovadel::com
