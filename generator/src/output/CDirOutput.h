#pragma once

// CDirOutput: the directions output builder, the last stage of a generator run. It turns the
// position-ordered route items of one route into the directions result tree: one item per route
// item (events become sub-items of the item before them), each with its lengths and times, its
// maneuver type, angles and bearings, its geometry and network information and its texts, and
// then the route totals and the summary.
//
// Inside the builder lengths are miles and durations seconds; the tree receives lengths in the
// output's length unit and durations in minutes. Every text is generated through the language
// tokens with the fill's caller record (SDirOutputRecord) as caller data.

#include "core/CMyDateTime.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "route/CShapeF64I.h"
#include "route/SPathPosition.h"

#include <cstdint>

class CDirConfigResourceI;
class CDirConfigStyleI;
class CDirectionsI;
class CDirectionsImpl;
class CDirectionsNetworkI;
class CDirGeometryInfoI;
class CDirItemImpl;
class CDirNetworkInfoI;
class CDirShapeI;
class CDirStopI;
class CDirTextGeneratorI;
class CDirTextStringGeneratorI;
class CDistanceCalculatorI;
class CGenericBrkI;
class CGetDirectionShapeI;
class CItemsCollectionI;
class CCurItemsCollectionI;
class CLngStringI;
class CLngTextGenFactoryI;
class CLngTextI;
class CMyUnknownI;
class CPathI;
class CRoadGroupHlp;
class CRouteItemI;
class CStringCache;
class CTripPlan;
struct SDirOutputRecord;
struct SGeneratorParameters;
struct SPolylineBuffer;

// The maneuver codes of route items that the output distinguishes.
inline constexpr std::uint32_t kItemCodeRamp = 0;
inline constexpr std::uint32_t kItemCodeFerry = 1;
inline constexpr std::uint32_t kItemCodeStraight = 2;
inline constexpr std::uint32_t kItemCodeTurn = 3;
inline constexpr std::uint32_t kItemCodeRoundabout = 4;
inline constexpr std::uint32_t kItemCodeFerryEnd = 5;
inline constexpr std::uint32_t kItemCodeComplex = 6;
inline constexpr std::uint32_t kItemCodeEvent = 20;
inline constexpr std::uint32_t kItemCodeDeparture = 21;
inline constexpr std::uint32_t kItemCodeArrival = 22;
inline constexpr std::uint32_t kItemCodeFork = 23;
inline constexpr std::uint32_t kItemCodeUTurn = 24;
inline constexpr std::uint32_t kItemCodeSchedule = 25;
inline constexpr std::uint32_t kItemCodeElevation = 26;
inline constexpr std::uint32_t kItemCodePassage = 27;

// Maneuver types as the configuration numbers them: the public type plus 1.
inline constexpr std::uint32_t kManeuverUnknown = 1;
inline constexpr std::uint32_t kManeuverStop = 2;
inline constexpr std::uint32_t kManeuverStraight = 3;
inline constexpr std::uint32_t kManeuverBearLeft = 4;
inline constexpr std::uint32_t kManeuverBearRight = 5;
inline constexpr std::uint32_t kManeuverTurnLeft = 6;
inline constexpr std::uint32_t kManeuverTurnRight = 7;
inline constexpr std::uint32_t kManeuverSharpLeft = 8;
inline constexpr std::uint32_t kManeuverSharpRight = 9;
inline constexpr std::uint32_t kManeuverUTurn = 10;
inline constexpr std::uint32_t kManeuverFerry = 11;
inline constexpr std::uint32_t kManeuverRoundabout = 12;
inline constexpr std::uint32_t kManeuverHighwayMerge = 13;
inline constexpr std::uint32_t kManeuverHighwayExit = 14;
inline constexpr std::uint32_t kManeuverHighwayChange = 15;
inline constexpr std::uint32_t kManeuverForkCenter = 16;
inline constexpr std::uint32_t kManeuverForkLeft = 17;
inline constexpr std::uint32_t kManeuverForkRight = 18;
inline constexpr std::uint32_t kManeuverDepart = 19;
inline constexpr std::uint32_t kManeuverTripItem = 20;
inline constexpr std::uint32_t kManeuverEndOfFerry = 21;
inline constexpr std::uint32_t kManeuverTurnLeftRight = 24;
inline constexpr std::uint32_t kManeuverTurnRightLeft = 25;
inline constexpr std::uint32_t kManeuverTurnRightRight = 26;
inline constexpr std::uint32_t kManeuverTurnLeftLeft = 27;
inline constexpr std::uint32_t kManeuverPedestrianRamp = 28;
inline constexpr std::uint32_t kManeuverElevator = 29;
inline constexpr std::uint32_t kManeuverEscalator = 30;
inline constexpr std::uint32_t kManeuverStairs = 31;
inline constexpr std::uint32_t kManeuverPassage = 32;

// The Formatting section's groups the output reads.
inline constexpr std::uint32_t kFormattingGroupSummary = 0;
inline constexpr std::uint32_t kFormattingGroupManeuver = 1;
inline constexpr std::uint32_t kFormattingGroupStop = 2;

// Resource keys of the Formatting section's groups.
inline constexpr std::uint32_t kResourceKeyDrive = 0;
inline constexpr std::uint32_t kResourceKeyLength = 1;
inline constexpr std::uint32_t kResourceKeyTime = 2;
inline constexpr std::uint32_t kResourceKeyETA = 3;
inline constexpr std::uint32_t kResourceKeyCumulLength = 4;
inline constexpr std::uint32_t kResourceKeyTravelTime = 5;
inline constexpr std::uint32_t kResourceKeyGeneral = 6;
inline constexpr std::uint32_t kResourceKeyStayTime = 7;
inline constexpr std::uint32_t kResourceKeyFullTime = 8;
inline constexpr std::uint32_t kResourceKeyWaitTime = 9;
inline constexpr std::uint32_t kResourceKeyViolationTime = 10;
inline constexpr std::uint32_t kResourceKeyBranch = 12;
inline constexpr std::uint32_t kResourceKeyToward = 13;
inline constexpr std::uint32_t kResourceKeyCrossStreet = 14;
inline constexpr std::uint32_t kResourceKeyExit = 15;
inline constexpr std::uint32_t kResourceKeyStreet = 16;
inline constexpr std::uint32_t kResourceKeyAltNames = 17;

// The text key of an unset summary.
inline constexpr std::uint32_t kNoSummaryTextKey = 0xFFFFFFFFu;

// Widens extent by envelope, unless envelope is empty; an empty extent becomes envelope.
void WidenExtent(SEnvelopeF64& extent, const SEnvelopeF64& envelope) noexcept;

// The maneuver type of a turn angle (clockwise degrees, 0 straight on).
std::uint32_t ManeuverTypeFromTurnAngle(double angle) noexcept;

// The value text generation handed back through the item's "GenerateData" value: false when the
// item has none or nothing was set.
bool GetGeneratedValue(CRouteItemI& item, std::uint32_t& value);

// The three angles of a maneuver; a value not computed stays 0.
struct SManeuverAngles
{
    double turnAngle = 0.0;
    double secondTurnAngle = 0.0;
    double azimuth = 0.0;
};

class CDirOutput
{
  public:
    CDirOutput();
    CDirOutput(const CDirOutput&) = delete;
    CDirOutput& operator=(const CDirOutput&) = delete;
    virtual ~CDirOutput();

    // Configuration, in the order the generator runs it.

    // Looks LENGTH, the primary road-name attribute, TIME, SHAPE and LEVEL up. Throws "Not
    // implemented" when the style's network section has no road-name setup, "Generic exception"
    // when LENGTH or the road-name attribute is missing.
    void ConfigureAttributes(const CMyUnkPtr<CDirectionsNetworkI>& network,
                             const CMyUnkPtr<CDirConfigStyleI>& style);
    // The summary text from the Summary group: General when summaryWithTime, else Drive when the
    // group has it, else General; its lines and then the summary extras. Throws "Not implemented"
    // without a Summary group, "Generic exception" when the template cannot be had or a line does
    // not compile.
    void ConfigureSummaryTexts(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                               const CMyUnkPtr<CDirConfigStyleI>& style,
                               const CMyUnkPtr<CDirConfigResourceI>& resources,
                               std::uint32_t summaryWithTime);
    // The stop strings from the Stop group; none when the style has no Stop group.
    void ConfigureStopTexts(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                            const CMyUnkPtr<CDirConfigStyleI>& style);
    // The maneuver and road-name strings from the Maneuver group; "Not implemented" without it.
    void ConfigureManeuverTexts(const CMyUnkPtr<CLngTextGenFactoryI>& factory,
                                const CMyUnkPtr<CDirConfigStyleI>& style);
    // What the generator stores after configuration.
    void SetNetwork(const CMyUnkPtr<CDirectionsNetworkI>& network) { m_network = network; }
    void SetRoadGroup(const CMyUnkPtr<CRoadGroupHlp>& roadGroup);
    void SetParameters(SGeneratorParameters* parameters) noexcept { m_parameters = parameters; }
    void SetLengthUnits(std::uint32_t units) noexcept { m_lengthUnits = units; }
    void SetReady(std::uint32_t ready) noexcept { m_ready = ready; }
    std::uint32_t IsReady() const noexcept { return m_ready; }
    // 1 when ConfigureAttributes found the network's "TIME".
    std::uint32_t HasTimeAttribute() const noexcept { return m_timeFound; }

    // Fills the directions of one route. directions receives the result only when the run was
    // not cancelled. Throws "Not implemented" when the path has no stops or the network no
    // source tables, and passes the errors of the items, shapes and tokens on.
    void Fill(const CMyUnkPtr<CPathI>& path,
              const CMyUnkPtr<CItemsCollectionI>& items,
              const CMyUnkPtr<CTripPlan>& tripPlan,
              const CMyUnkPtr<CStringCache>& stringCache,
              std::uint32_t mode,
              CGenericBrkI* breaker,
              CMyUnkPtr<CDirectionsI>& directions);

    // Item geometry and maneuver information (also used on their own by tests).

    // The shape getter of the stretch begin..end, its extent and maneuver point: false (no
    // getter) when no part of the stretch has a shape.
    bool BuildItemShape(SPolylineBuffer& buffer,
                        const SPathPosition& begin,
                        const SPathPosition& end,
                        SEnvelopeF64& extent,
                        SPointF64& maneuverPoint,
                        CMyUnkPtr<CGetDirectionShapeI>& shapeGetter);
    // The turn angle, the second turn angle of a double turn and the azimuth of an item.
    void GetManeuverAngles(CRouteItemI& item,
                           const SPathPosition& begin,
                           const SPathPosition& end,
                           const SPathPosition& lastStart,
                           CDistanceCalculatorI* distances,
                           std::uint32_t elementCount,
                           SManeuverAngles& angles);
    // The compass bearing from the route point at from to the one at to: false when either has
    // no shape or the two coincide.
    bool GetBearing(const SPathPosition& from,
                    const SPathPosition& to,
                    SPolylineBuffer& buffer,
                    double& bearing);
    // The general bearing: from the start of the item's "GENERAL_BEARING_START_ROAD" element when
    // that lies before end, otherwise from begin.
    bool GetGeneralBearing(CRouteItemI& item,
                           const SPathPosition& begin,
                           const SPathPosition& end,
                           SPolylineBuffer& buffer,
                           double& bearing);
    // The maneuver type of an item: the value the tokens handed back, else by its code.
    std::uint32_t
    GetManeuverType(CRouteItemI& item, CPathI& path, double turnAngle, double secondTurnAngle);
    // The name of the road the current item's maneuver ends on.
    void GetManeuverEndRoadName(CCurItemsCollectionI& items,
                                std::uint32_t elementCount,
                                CMyUnkPtr<CLngStringI>& name);
    // The elements, segment measures and levels of the stretch begin..end.
    void BuildNetworkInfo(const SPathPosition& begin,
                          const SPathPosition& end,
                          CRouteItemI& item,
                          CMyUnkPtr<CDirNetworkInfoI>& info);

    // The texts of a direction item: its instruction, the stop or maneuver measures, and the
    // road names unless the mode is standard. time: seconds; length: miles.
    void BuildItemTexts(CRouteItemI& item,
                        double time,
                        double length,
                        std::uint32_t kind,
                        std::uint32_t stopIndex,
                        SDirOutputRecord& record,
                        CMyUnkPtr<CLngTextI>& texts);
    // The route summary: the summary text's lines and extras that say something; false (texts
    // untouched) when no summary text is set up.
    bool GenerateSummaryTexts(SDirOutputRecord& record, CMyUnkPtr<CLngTextI>& texts);
    // The texts of an event: its instruction and its arrival time.
    void BuildEventTexts(CRouteItemI& item, SDirOutputRecord& record, CMyUnkPtr<CLngTextI>& texts);

    // Miles in the output's length unit.
    double ConvertLength(double miles) const noexcept;

    std::uint32_t GetSummaryTextKey() const noexcept { return m_summaryTextKey; }
    std::uint32_t GetMode() const noexcept { return m_mode; }
    void SetMode(std::uint32_t mode) noexcept { m_mode = mode; }
    const CMyString& GetRoadNameField() const noexcept { return m_roadNameField; }

    virtual CMyUnknownI* GetUnknown() = 0;

  private:
    // What one fill keeps beside the caller record.
    struct SFillState;

    void BuildItems(SFillState& state);
    void BuildSubItem(SFillState& state, CDirItemImpl& previousItem, CRouteItemI& item);
    void BuildSummary(SFillState& state);
    void GetItemTimes(SFillState& state,
                      std::uint32_t kind,
                      std::uint32_t stopIndex,
                      std::uint32_t stopCounter,
                      const SPathPosition& begin,
                      const SPathPosition& end,
                      CMyDateTime& start,
                      CMyDateTime& finish,
                      CMyDateTime& startOffset,
                      CMyDateTime& finishOffset);
    // The LENGTH or TIME sum between two positions.
    double
    SumBetween(std::uint32_t attribute, const SPathPosition& begin, const SPathPosition& end) const;

    std::uint32_t m_ready = 0;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    std::uint32_t m_lengthAttribute = 0;
    std::uint32_t m_roadNameAttribute = 0;
    std::uint32_t m_timeFound = 0;
    std::uint32_t m_timeAttribute = 0;
    std::uint32_t m_shapeFound = 0;
    std::uint32_t m_shapeAttribute = 0;
    std::uint32_t m_levelUsable = 0;
    std::uint32_t m_levelAttribute = 0;
    CMyString m_roadNameField;
    CMyUnkPtr<CRoadGroupHlp> m_roadGroup;
    SGeneratorParameters* m_parameters = nullptr;
    CMyUnkPtr<CDirTextStringGeneratorI> m_stopStrings;
    CMyUnkPtr<CDirTextStringGeneratorI> m_maneuverStrings;
    CMyUnkPtr<CDirTextGeneratorI> m_summaryTexts;
    std::uint32_t m_summaryTextKey = kNoSummaryTextKey;
    std::uint32_t m_mode = 2;
    std::uint32_t m_lengthUnits = 1;
};
