#pragma once

// The recognizer framework: recognition results and their collections, the base of every
// recognizer, the recognizer collection with its run over a path, the building of the collection
// from a style's Recognition section, and the stop and depart recognizers.
//
// Results, collections and recognizers are counted objects: make them with MakeMyUnk<T>(...).

#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/CRecognitionDataI.h"
#include "generator/CRecognitionResultI.h"
#include "generator/CRecognizerI.h"
#include "route/SPathPosition.h"

#include <cstdint>
#include <string_view>

class CDirConfigRecognitionI;
class CDirConfigRecognizerI;
class CDirectionsNetworkI;
class CFactsAccessI;
class CIdentifiersCache;
class CMyString;
class CNamesSetupI;
class CRecognitionData;
class CRuleEvaluatorFactory;

// One finding of a recognizer; never changes after construction.
class CRecognitionResult : public CRecognitionResultI
{
  public:
    CRecognitionResult(std::uint32_t recognizerId,
                       const SPathPosition& begin,
                       const SPathPosition& end,
                       std::uint32_t stopIndex,
                       CMyUnkPtr<CRecognitionDataI> data) noexcept;

    SPathPosition* GetBegin(SPathPosition& position) override;
    SPathPosition* GetEnd(SPathPosition& position) override;
    std::uint32_t GetRecognizerId() override;
    bool GetData(CMyUnkPtr<CRecognitionDataI>& data) override;
    std::uint32_t GetStopIndex() override;

  private:
    std::uint32_t m_recognizerId;
    SPathPosition m_begin;
    SPathPosition m_end;
    std::uint32_t m_stopIndex;
    CMyUnkPtr<CRecognitionDataI> m_data;
};

// Results in the order they were appended.
class CRecognitionResultColl : public CRecognitionResultCollI
{
  public:
    CRecognitionResultColl() noexcept;
    ~CRecognitionResultColl() override;

    std::uint32_t GetCount() override;
    // Out of range the pair is emptied.
    CMyUnkPtr<CRecognitionResultI>& GetItem(CMyUnkPtr<CRecognitionResultI>& result,
                                            std::uint32_t index) override;

    void Add(const CMyUnkPtr<CRecognitionResultI>& result);
    // Releases every result; the count becomes 0.
    void Clear() noexcept;

  private:
    CMyVector<CMyUnkPtr<CRecognitionResultI>> m_results;
};

// What every recognizer shares: the path of the run, its element count and the results
// collection reused between calls.
class CRecognizerBase : public CRecognizerI
{
  public:
    void Init(const CMyUnkPtr<CPathI>& path) override;
    void Reset() override;

    bool IsInitialised() const noexcept { return m_initialised != 0; }
    std::uint32_t GetElementCount() const noexcept { return m_elementCount; }
    const CMyUnkPtr<CPathI>& GetPath() const noexcept { return m_path; }

    // The stop index of the path's element index; "Not implemented" when there is none. Kept
    // per element for the run: recognizers ask the same elements again and again.
    std::uint32_t GetStopIndexOf(std::uint32_t element) const;
    // The collection this call fills: the own one, emptied, while nobody else holds it, else a
    // new one that becomes the own one.
    void GetResultColl(CMyUnkPtr<CRecognitionResultColl>& results);
    // The position of index: (index, 0.0), or (index - 1, 1.0) for the element count when it is
    // not 0.
    SPathPosition GetIndexPosition(std::uint32_t index) const noexcept;

  protected:
    CRecognizerBase() noexcept;
    ~CRecognizerBase() override;

    // Appends a result made of the given values to results.
    static void AddResult(CRecognitionResultColl& results,
                          std::uint32_t recognizerId,
                          const SPathPosition& begin,
                          const SPathPosition& end,
                          std::uint32_t stopIndex,
                          const CMyUnkPtr<CRecognitionData>& data);

  private:
    std::uint32_t m_initialised = 0;
    CMyUnkPtr<CPathI> m_path;
    std::uint32_t m_elementCount = 0;
    CMyUnkPtr<CRecognitionResultColl> m_results;
    // The stop index of each element asked so far in this run, kNoStopKept for the others.
    static constexpr std::uint32_t kNoStopKept = 0xFFFFFFFFu;
    mutable CMyVector<std::uint32_t> m_stops;
};

// The recognizers of a style: the main list in configuration order and the event recognizers.
class CRecognizerColl : public CPathRecognizerI
{
  public:
    CRecognizerColl() noexcept;
    ~CRecognizerColl() override;

    void Recognize(const CMyUnkPtr<CPathI>& path,
                   CGenericBrkI* cancel,
                   CMyUnkPtr<CRecognitionResultCollI>& results,
                   std::uint32_t events) override;

    void AddMain(const CMyUnkPtr<CRecognizerI>& recognizer);
    void AddEvent(const CMyUnkPtr<CRecognizerI>& recognizer);
    std::uint32_t GetMainCount() const noexcept;
    std::uint32_t GetEventCount() const noexcept;
    // Appends what every recognizer reports at index to output.
    void RecognizeAt(std::uint32_t index, CRecognitionResultColl& output, std::uint32_t events);
    // Resets the main list, then the event recognizers.
    void ResetAll() noexcept;

  private:
    CMyVector<CMyUnkPtr<CRecognizerI>> m_main;
    CMyVector<CMyUnkPtr<CRecognizerI>> m_events;
};

// Builds the recognizers of the Recognition section, in order, into collection. Recognizer ids
// are numbered through recognizerIds. Throws "Not implemented" for a type above 14 and for a
// missing required parameter or Rule (collection is left untouched then). A recognizer that
// cannot be made (a missing attribute or fact, a failed initialisation, a type not built here) is
// left out with one debugger-output line naming its id and the reason.
void BuildRecognizerColl(const CMyUnkPtr<CDirectionsNetworkI>& network,
                         const CMyUnkPtr<CNamesSetupI>& namesSetup,
                         const CMyUnkPtr<CFactsAccessI>& facts,
                         const CMyUnkPtr<CDirConfigRecognitionI>& recognition,
                         const CMyUnkPtr<CIdentifiersCache>& recognizerIds,
                         const CMyUnkPtr<CIdentifiersCache>& originIds,
                         const CMyUnkPtr<CRuleEvaluatorFactory>& ruleFactory,
                         CMyUnkPtr<CPathRecognizerI>& collection);

// Writes the line that says a configured item (kind "recognizer", "fact") was left out, and why:
// a warning (core/DirectionsWarning.h) when the configuration is at fault, else (the network
// lacks what the item needs) a debug line.
void ReportItemLeftOut(std::u16string_view kind,
                       const char16_t* id,
                       const CMyString& why,
                       bool configurationFault);
// ReportItemLeftOut of a recognizer: a warning unless the network or a fact left out is the cause.
void ReportRecognizerLeftOut(const char16_t* id, const CMyString& why);

// A numeric Recognizer parameter: its text read as a number, or fallback when it is absent.
double GetRecognizerNumber(CDirConfigRecognizerI& recognizer, std::uint32_t param, double fallback);
// The part a Recognizer's optional "Origin" names (originIds), or kRecognitionOwnPart when it has
// none or an empty one.
std::uint32_t GetRecognizerOrigin(CDirConfigRecognizerI& recognizer,
                                  const CMyUnkPtr<CIdentifiersCache>& originIds);

// The default close-points threshold: 10 m in miles.
inline constexpr double kClosePointsMiles = 10.0 / 1609.0;

// Reports the start of the route, the arrivals at and departures from intermediate stops and the
// end of the route (attribute 5).
class CStopRecognizer : public CRecognizerBase
{
  public:
    explicit CStopRecognizer(std::uint32_t recognizerId) noexcept;
    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    void Emit(CRecognitionResultColl& results,
              std::uint32_t index,
              double value,
              std::uint32_t stopIndex) const;

    std::uint32_t m_recognizerId;
};

// Reports the start of every route part (attribute 25) and, when a connection-road fact lies
// close enough ahead in the same part, its element (attribute 6).
class CDepartRecognizer : public CRecognizerBase
{
  public:
    // Reads "FactConnectionRoad", "DepartTowardThreshold" and "ClosePointsThreshold"; the
    // search is enabled when the network has "LENGTH" and the facts have the named fact.
    CDepartRecognizer(std::uint32_t recognizerId,
                      CDirConfigRecognizerI& configuration,
                      const CMyUnkPtr<CDirectionsNetworkI>& network,
                      const CMyUnkPtr<CFactsAccessI>& facts);
    ~CDepartRecognizer() override;

    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;
    bool IsSearchEnabled() const noexcept { return static_cast<bool>(m_facts); }

  private:
    std::uint32_t m_recognizerId;
    std::uint32_t m_lengthAttribute = 0xFFFFFFFFu;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    double m_departTowardThreshold = 0.0;
    double m_closePointsThreshold = kClosePointsMiles;
    std::uint32_t m_connectionRoadFact = 0xFFFFFFFFu;
    CMyUnkPtr<CFactsAccessI> m_facts;
};

// Reports where the time-zone offset of the route changes: between elements of one route part,
// and between an element and the stop next to it (attributes 35 and 36).
class CTimeZoneRecognizer : public CRecognizerBase
{
  public:
    explicit CTimeZoneRecognizer(std::uint32_t recognizerId) noexcept;
    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    bool GetElementOffset(std::uint32_t element, double& offset) const;
    void Emit(CRecognitionResultColl& results,
              std::uint32_t index,
              double change,
              std::uint32_t stopIndex) const;

    std::uint32_t m_recognizerId;
};
