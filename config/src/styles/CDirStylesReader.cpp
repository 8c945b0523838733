/*
 * Turns the Style elements of a settings element into style objects, gathered in one list with its
 * default marked. ReadStyles walks the children and ReadStyle builds one style, which either
 * receives its element for later reading or has its sections found by FindStyleSections and read
 * in turn by ReadStyleSection. Facts and recognizers are read here; the other sections go to
 * readers built on the same parser, which also carries the element path and raises the errors. An
 * item that fails is dropped by its ReadItem call and skipped by the loop around it, while an
 * empty list of styles, facts or recognizers raises.
 */
#include "styles/CDirStylesReader.h"

#include "core/CMyUnkWrap.h"
#include "formatting/CDirFormattingReader.h"
#include "instructions/CDirInstructionsReader.h"
#include "landmarks/CDirLandmarksReader.h"
#include "model/CDirConfigFactsIm.h"
#include "model/CDirConfigIm.h"
#include "model/CDirConfigStyleIm.h"
#include "network/CDirNetworkReader.h"
#include "tokens/CDirTokensReader.h"

#include <array>

using rovadel::config::detail::ForEachChildElement;
using Scope = CDirConfigDOMParserIm::CPathScope;

namespace
{

// The numbers go to SetDefault as they stand, and ReadStyles tests the flag against 0, so "yes"
// must keep a nonzero value.
constexpr std::array<SDirConfigName, 2> kStyleDefaultNames{{
    {1, u"yes"},
    {0, u"no"},
}};

// Numbers for a recognizer's "type" attribute: "eRTFork" gives 3, which SetType receives
// unchanged. Renumbering an entry therefore changes what users of the model see.
constexpr std::array<SDirConfigName, 16> kRecognizerTypes{{
    {0, u"eRTSimple"},
    {1, u"eRTStop"},
    {2, u"eRTSequence"},
    {3, u"eRTFork"},
    {4, u"eRTUTurn"},
    {5, u"eRTEvent"},
    {6, u"eRTRestrictionViolation"},
    {7, u"eRTComplex"},
    {8, u"eRTAreaPassage"},
    {9, u"eRTElevation"},
    {10, u"eRTTurningArc"},
    {11, u"eRTDepart"},
    {12, u"eRTTimeZone"},
    {13, u"eRTManeuver"},
    {14, u"eRTIntersection"},
    {15, u"eRTJoinedTurn"},
}};

// Ids for the names of a recognizer's Param children, handed to SetParam as they stand. They are
// separate from the token parameter ids: "Origin" is 9 here but 107 in kTokenParamNames.
constexpr std::array<SDirConfigName, 15> kRecognizerParamNames{{
    {1, u"FactClassChange"},
    {2, u"ClassValue"},
    {3, u"FactConnectionRoad"},
    {4, u"FactIntersection"},
    {5, u"DistanceThreshold"},
    {6, u"DepartTowardThreshold"},
    {7, u"ConnectionThreshold"},
    {8, u"RoundaboutThreshold"},
    {9, u"Origin"},
    {10, u"BuildingNameAttribute"},
    {11, u"ClosePointsThreshold"},
    {12, u"TurnAngleThreshold"},
    {13, u"SpanThreshold"},
    {14, u"SpanRule"},
    {15, u"CrossRule"},
}};

} // namespace

CDirStylesReader::CDirStylesReader(CDirConfigDOMParserIm& parser) noexcept : m_parser(parser) {}

void CDirStylesReader::ReadStyles(const QXML::CXmlElement* settings,
                                  CMyUnkPtr<CDirConfigStylesI>& out,
                                  const std::shared_ptr<CDirConfigStyleSource>& later)
{
    CMyUnkPtr<CDirConfigStylesIm> styles = MakeMyUnk<CDirConfigStylesIm>();
    // The scope must outlive the loop, because the scopes opened further down nest in it: a fact
    // is read under Styles, Style, Facts, Fact.
    Scope scope(m_parser, u"Styles");
    bool hasDefault = false;
    ForEachChildElement(settings, u"Style",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigStyleI> style;
                            // A dropped style leaves the list and the default check untouched. If
                            // the one style marked "yes" is dropped, the parse therefore ends
                            // below with the default style reported as absent.
                            if (ReadStyle(child, style, later) == 0)
                                return;
                            const bool isDefault = style->IsDefault() != 0;
                            // Tested before hasDefault is updated, or the first default style
                            // would clash with itself. With styles marked yes, no, yes, the error
                            // comes at the third.
                            if (isDefault && hasDefault)
                                m_parser.RaiseError(u"Default style must be only one.");
                            hasDefault = hasDefault || isDefault;
                            styles->AddStyle(style, isDefault);
                        });
    // Checked before the default, since an empty list has no default either and would otherwise be
    // reported with the less exact message.
    m_parser.Require(styles->GetCount() != 0, u"No styles were found.");
    m_parser.Require(hasDefault, u"Default style is absent or not parsed.");
    // Assigned after both checks, so the caller's pointer is left alone when one of them ends the
    // parse.
    out = styles;
}

std::uint32_t CDirStylesReader::ReadStyle(const QXML::CXmlElement* element,
                                          CMyUnkPtr<CDirConfigStyleI>& out,
                                          const std::shared_ptr<CDirConfigStyleSource>& later)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            CMyUnkPtr<CDirConfigStyleIm> style = MakeMyUnk<CDirConfigStyleIm>();
            Scope scope(m_parser, u"Style");

            // The attribute is optional: without it SetDefault is not called and the style keeps
            // the flag it was built with. A text other than "yes" or "no" makes ConvertName raise,
            // which drops the style.
            if (const char16_t* const text = GetDomAttributeValue(element, u"default"))
            {
                std::uint32_t isDefault = 0;
                m_parser.ConvertName(text, kStyleDefaultNames, isDefault);
                style->SetDefault(isDefault);
            }
            // Read ahead of the branch, so a style without an id is dropped in both modes.
            style->SetId(m_parser.RequireAttribute(element, u"id"));

            // In this mode no section is looked up or checked here, so an absent section does not
            // show at this point.
            if (later)
                style->ReadLater(later, element);
            else
            {
                // All sections are located before the first is read, so a style lacking a required
                // one is dropped before any section reader runs.
                const std::array<SDirConfigSection, eDSSCount> sections =
                    FindStyleSections(element);
                // Sections are read in enumerator order, from 0 to eDSSCount - 1. An error that
                // leaves ReadStyleSection ends the loop and drops the whole style, as out is not
                // yet set.
                for (std::uint32_t i = 0; i < eDSSCount; ++i)
                    ReadStyleSection(sections, static_cast<EDirStyleSection>(i), *style);
            }
            out = style;
            return 1;
        },
        {.resetFloatingPoint = false});
}

std::array<SDirConfigSection, eDSSCount>
CDirStylesReader::FindStyleSections(const QXML::CXmlElement* element)
{
    // The order must be that of EDirStyleSection, because ReadStyleSection picks its element with
    // the enumerator as index. Swapping two names here would hand one section's element to the
    // other's reader.
    std::array<SDirConfigSection, eDSSCount> sections{{{u"Facts"},
                                                       {u"Recognition"},
                                                       {u"ConflictResolver"},
                                                       {u"Instructions"},
                                                       {u"Tokens"},
                                                       {u"Formatting"},
                                                       {u"Network"},
                                                       {u"Landmarks"}}};
    m_parser.FindSections(element, sections.data(), sections.size());
    // The loop stops short of eDSSLandmarks, which may stay null. A new required section has to
    // come before that enumerator to be checked; an optional one placed after it needs its own
    // null test in ReadStyleSection.
    for (std::size_t i = 0; i < eDSSLandmarks; ++i)
        m_parser.Require(sections[i].element != nullptr, u"Required style section is absent.");
    return sections;
}

void CDirStylesReader::ReadStyleSection(const std::array<SDirConfigSection, eDSSCount>& sections,
                                        EDirStyleSection section,
                                        CDirConfigStyleIm& style)
{
    // Null is possible for landmarks alone when the array comes from FindStyleSections, so the
    // other cases pass the pointer on untested.
    const QXML::CXmlElement* const element = sections[section].element;
    switch (section)
    {
    case eDSSFacts:
    {
        CMyUnkPtr<CDirConfigFactsI> facts;
        ReadFacts(element, facts);
        style.SetFacts(facts);
        break;
    }
    case eDSSRecognition:
    {
        CMyUnkPtr<CDirConfigRecognitionI> recognition;
        ReadRecognition(element, recognition);
        style.SetRecognition(recognition);
        break;
    }
    case eDSSConflictResolver:
    {
        CMyUnkPtr<CDirConfigConflictResolverI> resolver;
        CDirInstructionsReader(m_parser).ReadConflictResolver(element, resolver);
        style.SetConflictResolver(resolver);
        break;
    }
    case eDSSInstructions:
    {
        CMyUnkPtr<CDirConfigInstructionsI> instructions;
        CDirInstructionsReader(m_parser).ReadInstructions(element, instructions);
        style.SetInstructions(instructions);
        break;
    }
    // Unlike the other cases there is no collection to set: ReadTokens enters each token into the
    // style itself.
    case eDSSTokens:
        CDirTokensReader(m_parser).ReadTokens(element, style);
        break;
    case eDSSFormatting:
    {
        CMyUnkPtr<CDirConfigFormattingI> formatting;
        CDirFormattingReader(m_parser).ReadFormatting(element, formatting);
        style.SetFormatting(formatting);
        break;
    }
    case eDSSNetwork:
    {
        CMyUnkPtr<CDirConfigNetworkI> network;
        CDirNetworkReader(m_parser).ReadNetwork(element, network);
        style.SetNetwork(network);
        break;
    }
    case eDSSLandmarks:
        // The one optional section.
        if (element != nullptr)
        {
            CMyUnkPtr<CDirConfigLandmarksRecognitionI> landmarks;
            CDirLandmarksReader(m_parser).ReadLandmarks(element, landmarks);
            style.SetLandmarks(landmarks);
        }
        break;
    // The number of sections, not a section. With no default label, the compiler can warn when a
    // new enumerator has no case here.
    case eDSSCount:
        break;
    }
}

void CDirStylesReader::ReadFacts(const QXML::CXmlElement* element, CMyUnkPtr<CDirConfigFactsI>& out)
{
    CMyUnkPtr<CDirConfigFactsIm> facts = MakeMyUnk<CDirConfigFactsIm>();
    Scope scope(m_parser, u"Facts");
    ForEachChildElement(element, u"Fact",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigFactI> fact;
                            // Facts that fail are left out and the rest are kept: of three facts,
                            // one without an id, two remain. If none remains, the check after the
                            // loop raises and the error passes through ReadStyleSection to the
                            // style's reader.
                            if (ReadFact(child, fact) != 0)
                                facts->AddItem(fact);
                        });
    m_parser.Require(facts->GetCount() != 0, u"No facts were found.");
    out = facts;
}

std::uint32_t CDirStylesReader::ReadFact(const QXML::CXmlElement* element,
                                         CMyUnkPtr<CDirConfigFactI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            CMyUnkPtr<CDirConfigFactIm> fact = MakeMyUnk<CDirConfigFactIm>();
            Scope scope(m_parser, u"Fact");
            fact->SetId(m_parser.RequireAttribute(element, u"id"));
            // The rule text is optional, unlike the id: a Fact without text is still kept and
            // counts towards the check in ReadFacts.
            if (const char16_t* const rule = element->GetText())
                fact->SetRule(rule);
            out = fact;
            return 1;
        });
}

void CDirStylesReader::ReadRecognition(const QXML::CXmlElement* element,
                                       CMyUnkPtr<CDirConfigRecognitionI>& out)
{
    CMyUnkPtr<CDirConfigRecognitionIm> recognition = MakeMyUnk<CDirConfigRecognitionIm>();
    Scope scope(m_parser, u"Recognition");
    ForEachChildElement(element, u"Recognizer",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigRecognizerI> recognizer;
                            // Works as for facts: one bad recognizer costs just itself, but losing
                            // all of them fails the section.
                            if (ReadRecognizer(child, recognizer) != 0)
                                recognition->AddItem(recognizer);
                        });
    m_parser.Require(recognition->GetCount() != 0, u"No recognizers were found.");
    out = recognition;
}

std::uint32_t CDirStylesReader::ReadRecognizer(const QXML::CXmlElement* element,
                                               CMyUnkPtr<CDirConfigRecognizerI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            CMyUnkPtr<CDirConfigRecognizerIm> recognizer = MakeMyUnk<CDirConfigRecognizerIm>();
            Scope scope(m_parser, u"Recognizer");
            recognizer->SetId(m_parser.RequireAttribute(element, u"id"));
            std::uint32_t value = 0;
            // A missing type, or one not in the table, drops the recognizer before its children
            // are looked at. The 0 set above is also the number of "eRTSimple", so it cannot serve
            // as a sign of failure.
            m_parser.RequireName(element, u"type", kRecognizerTypes, value);
            recognizer->SetType(value);

            // The Param and Rule children push nothing: their errors name the recognizer.
            ForEachChildElement(element,
                                [&](QXML::CXmlElement* child)
                                {
                                    // Children with other names are passed over without an error.
                                    // Since Param and Rule are not items of their own, an error in
                                    // either drops the whole recognizer.
                                    if (IsDomNodeName(child, u"Param"))
                                    {
                                        std::uint32_t id = 0;
                                        const char16_t* paramValue = nullptr;
                                        m_parser.ReadParamInPlace(child, kRecognizerParamNames, id,
                                                                  paramValue);
                                        recognizer->SetParam(id, paramValue);
                                    }
                                    else if (IsDomNodeName(child, u"Rule"))
                                    {
                                        // The text already stored shows that an earlier Rule was
                                        // read. A second one raises instead of replacing the
                                        // first.
                                        if (!recognizer->GetRuleText().IsEmpty())
                                            m_parser.RaiseError(u"Rule must be only one.");
                                        recognizer->SetRule(m_parser.RequireText(child));
                                    }
                                });
            out = recognizer;
            return 1;
        });
}
