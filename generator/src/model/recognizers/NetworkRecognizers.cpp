// The restriction and turning-arc recognizers.

#include "generator/NetworkRecognizers.h"

#include "core/CMyUnkWrap.h"
#include "core/Ensure.h"
#include "generator/RecognitionAttributes.h"
#include "generator/RecognitionData.h"
#include "platform/win/Crt.h"
#include "route/CDirectionsNetworkI.h"
#include "route/CNetworkAttributeI.h"
#include "route/CPathElementI.h"
#include "route/CPathI.h"

#include <exception>
#include <string>

// ---- restriction recognizer ----

CRestrictionRecognizer::CRestrictionRecognizer(std::uint32_t recognizerId) noexcept
    : m_recognizerId(recognizerId)
{
}

CRestrictionRecognizer::~CRestrictionRecognizer() = default;

bool CRestrictionRecognizer::Initialize(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                        CMyString& why)
{
    try
    {
        EnsureImplemented(static_cast<bool>(network));
        CMyVector<std::uint32_t> restrictions;
        const std::uint32_t count = network->GetAttributeCount();
        for (std::uint32_t k = 0; k < count; ++k)
        {
            CMyUnkPtr<CNetworkAttributeI> attribute;
            if (network->GetAttribute(k, attribute) && attribute &&
                attribute->GetUsageKind() == kAttributeUsageRestriction)
                restrictions.Add(k);
        }
        if (restrictions.IsEmpty())
        {
            why = u"the network has no restriction attributes";
            return false;
        }
        m_restrictions = std::move(restrictions);
        m_network = network;
        m_valid = 1;
        return true;
    }
    catch (const std::exception& error)
    {
        why = CMyString(rovadel::crt::Utf8ToUtf16(
                            std::string("reading the network's attributes: ") + error.what())
                            .c_str());
    }
    return false;
}

bool CRestrictionRecognizer::Holds(std::uint32_t element, std::uint32_t attribute) const
{
    return m_network->GetIntValue(element, attribute) == 1;
}

bool CRestrictionRecognizer::EntersRestriction(std::uint32_t index, std::uint32_t attribute) const
{
    // The element itself, entered from one that is not restricted.
    if (Holds(index, attribute) && (index == 0 || !Holds(index - 1, attribute)))
        return true;
    // Its from junction.
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    m_network->GetEdgeJunctions(index, from, to);
    if (Holds(from, attribute))
        return true;
    // The turn into it.
    CMyUnkPtr<CPathElementI> turn;
    if (index >= 1 && GetPath()->GetTurn(index - 1, turn) && turn &&
        turn->GetElementRecord() != nullptr)
    {
        std::uint32_t element = 0;
        m_network->FindElement(*turn->GetElementRecord(), element);
        if (Holds(element, attribute))
            return true;
    }
    return false;
}

bool CRestrictionRecognizer::Recognize(std::uint32_t index,
                                       CMyUnkPtr<CRecognitionResultCollI>& results)
{
    if (m_valid == 0 || index >= GetElementCount())
        return false;
    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    for (const std::uint32_t attribute : m_restrictions)
    {
        if (!EntersRestriction(index, attribute))
            continue;
        CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
        data->SetDouble(kRecAttrViolatedRestriction, static_cast<double>(attribute));
        const SPathPosition position(index, 0.0);
        AddResult(*coll, m_recognizerId, position, position, GetStopIndexOf(index), data);
    }
    if (coll->GetCount() == 0)
        return false;
    results = coll;
    return true;
}

// ---- turning-arc recognizer ----

namespace
{
// One metre in miles: how far ahead the arc's azimuth is measured.
constexpr double kAzimuthDistanceMiles = 1.0 / 1609.0;
// The road class of turning arcs (tovuRCTurningArc).
constexpr std::int32_t kTurningArcRoadClass = 11;
} // namespace

CTurningArcRecognizer::CTurningArcRecognizer(std::uint32_t recognizerId) noexcept
    : m_recognizerId(recognizerId)
{
}

CTurningArcRecognizer::~CTurningArcRecognizer() = default;

bool CTurningArcRecognizer::Initialize(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                       CMyString& why)
{
    if (!network || !InitTurnAngleHelper(m_turns, network))
    {
        why = u"the network has no \"TURNANGLE\", \"SHAPE\" or distance calculator";
        return false;
    }
    if (!InitRoadGroupHelper(m_roadGroup, network))
    {
        why = u"the network has no \"ROADGROUP\"";
        return false;
    }
    return true;
}

bool CTurningArcRecognizer::Recognize(std::uint32_t index,
                                      CMyUnkPtr<CRecognitionResultCollI>& results)
{
    const std::uint32_t n = GetElementCount();
    if (index >= n || m_roadGroup.found == 0 ||
        m_roadGroup.network->GetIntValue(index, m_roadGroup.index) != kTurningArcRoadClass)
        return false;
    CMyUnkPtr<CPathElementI> held;
    const CPathElementI* element = ElementAt(*GetPath(), index, held);
    EnsureImplemented(element != nullptr);
    if (element->GetFromPosition() != 0.0)
        return false;
    double curve = 0.0;
    if (m_turns.curveAngleFound != 0)
        curve = m_turns.network->GetIntValue(index, m_turns.curveAngle);

    CMyUnkPtr<CRecognitionResultColl> coll;
    GetResultColl(coll);
    const std::uint32_t stop = GetStopIndexOf(index);
    CMyUnkPtr<CRecognitionData> data = MakeMyUnk<CRecognitionData>();
    data->SetDouble(kRecAttrTurnAngle, curve);
    data->SetDouble(kRecAttrTurningArc, 1.0);
    if (index + 1 < n && GetStopIndexOf(index + 1) == stop)
        data->SetDouble(kRecAttrDestination, static_cast<double>(index + 1));
    double azimuth = 0.0;
    if (GetAzimuthAtDistance(m_turns, index, kAzimuthDistanceMiles, GetPath(), azimuth))
        data->SetDouble(kRecAttrAzimuth, azimuth);
    data->SetDouble(kRecAttrCategory, kRecCategoryTurningArc);
    const SPathPosition end =
        index + 1 == n ? SPathPosition(index, 1.0) : SPathPosition(index + 1, 0.0);
    AddResult(*coll, m_recognizerId, SPathPosition(index, 0.0), end, stop, data);
    results = coll;
    return true;
}
