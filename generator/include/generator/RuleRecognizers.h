#pragma once

// The recognizers driven by the style's rules and facts: the simple recognizer (every place where
// the Recognizer's Rule holds; also the event recognizer) and the sequence recognizer (every run
// of elements of one road class between occurrences of a class-change fact).

#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"
#include "core/CMyVector.h"
#include "generator/CFactsAccessI.h"
#include "generator/Recognizers.h"
#include "route/TurnGeometry.h"

#include <cstdint>

class CDirConfigRecognizerI;
class CDirectionsNetworkI;
class CRuleEvaluatorFactory;
class CTokenEvaluatorI;

// Reports each position of an element where the Rule holds: the element's start and every
// distinct position of the rule's facts on it (attributes 6, 33 and 13, and 9 and 10 from the
// fact occurrence recorded first).
class CSimpleRecognizer : public CRecognizerBase
{
  public:
    // Reads "ClosePointsThreshold" (default 10 m). Throws "Not implemented" when the Recognizer
    // has no Rule.
    CSimpleRecognizer(std::uint32_t recognizerId, CDirConfigRecognizerI& configuration);
    ~CSimpleRecognizer() override;

    // Compiles the Rule over facts. False, with the reason in why, when it fails (a rule that
    // does not parse gives its column); the recognizer is then not usable.
    bool Initialize(const CMyUnkPtr<CRuleEvaluatorFactory>& rules,
                    const CMyUnkPtr<CFactsAccessI>& facts,
                    CMyString& why);

    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    void Emit(CRecognitionResultColl& results,
              const SPathPosition& position,
              CMyVector<SFactPosition>& collector) const;

    std::uint32_t m_recognizerId;
    CMyUnkPtr<CTokenEvaluatorI> m_rule;
    CMyUnkPtr<CFactsAccessI> m_facts;
    CMyVector<std::uint32_t> m_factIds; // ascending, each once
    // Storage kept from one element to the next for the positions and the collected facts; a
    // call made while another runs finds it empty and takes its own.
    CMyVector<double> m_fractions;
    CMyVector<SFactPosition> m_collector;
    double m_closePointsThreshold = kClosePointsMiles;
    CMyString m_ruleText;
    std::uint32_t m_valid = 0;
};

// Reports each run of consecutive elements whose ROADGROUP is the configured class, bounded by
// occurrences of the class-change fact, split where it crosses a stop (attributes 7 and 13).
class CSequenceRecognizer : public CRecognizerBase
{
  public:
    // Reads "FactClassChange" (required: "Not implemented" without it) and "ClassValue" (a name
    // that is no road class throws "Not implemented"). The recognizer is usable only when the
    // fact, the network's "ROADGROUP" and "ClassValue" are all there; otherwise why says what is
    // missing.
    CSequenceRecognizer(std::uint32_t recognizerId,
                        CDirConfigRecognizerI& configuration,
                        const CMyUnkPtr<CDirectionsNetworkI>& network,
                        const CMyUnkPtr<CFactsAccessI>& facts,
                        CMyString& why);
    ~CSequenceRecognizer() override;

    bool IsValid() const noexcept { return m_valid != 0; }

    void Init(const CMyUnkPtr<CPathI>& path) override;
    bool Recognize(std::uint32_t index, CMyUnkPtr<CRecognitionResultCollI>& results) override;

  private:
    bool IsOfClass(std::uint32_t element) const;
    // Looks for the next run from element start; false when there is none (then there is none
    // from any later element either, which m_noRunFrom keeps for the path).
    bool FindRun(std::uint32_t start);
    void Emit(CRecognitionResultColl& results, std::uint32_t begin, std::uint32_t end) const;
    // The turn from the way in (its heading over the last 20 m before element begin) to the way
    // out (over the first 20 m from element end), in [0, 360); false where the shapes do not
    // tell it.
    bool WholeTurn(std::uint32_t begin, std::uint32_t end, double& turn) const;

    std::uint32_t m_recognizerId;
    std::uint32_t m_classChangeFact = 0xFFFFFFFFu;
    std::uint32_t m_roadGroup = 0xFFFFFFFFu;
    std::int32_t m_classValue = -1;
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CFactsAccessI> m_facts;
    // A roundabout's run carries the turn from the way in to the way out, where the turn
    // attributes bind.
    STurnAngleState m_turns;
    std::uint32_t m_wholeTurn = 0;
    std::uint32_t m_runBegin = 0;
    std::uint32_t m_runEnd = 0;
    std::uint32_t m_runFound = 0;
    std::uint32_t m_noRunFrom = 0xFFFFFFFFu;
    std::uint32_t m_valid = 0;
};
