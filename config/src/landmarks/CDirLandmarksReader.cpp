/*
 * Builds the landmark recognizers of a style from its landmarks section. ReadLandmarks walks the
 * LandmarkRecognizer elements and collects those that ReadLandmarkRecognizer could read; dropped
 * ones are left out, and an empty result is an error. Each recognizer is filled completely before
 * it is handed out, and errors carry the path held by the shared parser.
 */
#include "landmarks/CDirLandmarksReader.h"

#include "core/CMyUnkWrap.h"
#include "model/CDirConfigLandmarksRecognitionIm.h"

#include <array>

using rovadel::config::detail::ForEachChildElement;
using Scope = CDirConfigDOMParserIm::CPathScope;

namespace
{

constexpr std::array<SDirConfigName, 2> kLandmarkRecognizerTypes{{
    {0, u"eLRTGuidance"},
    {1, u"eLRTPassage"},
}};

// The id is 1 although the table has a single entry: a DistanceThreshold parameter reaches the
// recognizer as SetParam(1, value), so the id must not be taken for a position.
constexpr std::array<SDirConfigName, 1> kLandmarkParamNames{{
    {1, u"DistanceThreshold"},
}};

} // namespace

CDirLandmarksReader::CDirLandmarksReader(CDirConfigDOMParserIm& parser) noexcept : m_parser(parser)
{
}

void CDirLandmarksReader::ReadLandmarks(const QXML::CXmlElement* element,
                                        CMyUnkPtr<CDirConfigLandmarksRecognitionI>& out)
{
    Scope scope(m_parser, u"Landmarks");
    CMyUnkPtr<CDirConfigLandmarksRecognitionIm> landmarks =
        MakeMyUnk<CDirConfigLandmarksRecognitionIm>();
    ForEachChildElement(element, u"LandmarkRecognizer",
                        [&](QXML::CXmlElement* child)
                        {
                            CMyUnkPtr<CDirConfigLandmarkRecognizerI> recognizer;
                            if (ReadLandmarkRecognizer(child, recognizer) != 0)
                                landmarks->AddItem(recognizer);
                        });
    // Recognizers that were dropped do not count, so a section holding nothing but bad ones fails
    // as well.
    m_parser.Require(landmarks->GetCount() != 0, u"No landmarks were found.");
    out = landmarks;
}

// Only the type is required; a recognizer without Param or Resource children is still handed out.
std::uint32_t
CDirLandmarksReader::ReadLandmarkRecognizer(const QXML::CXmlElement* element,
                                            CMyUnkPtr<CDirConfigLandmarkRecognizerI>& out)
{
    return m_parser.ReadItem(
        [&]() -> std::uint32_t
        {
            Scope scope(m_parser, u"LandmarkRecognizer");
            CMyUnkPtr<CDirConfigLandmarkRecognizerIm> recognizer =
                MakeMyUnk<CDirConfigLandmarkRecognizerIm>();

            std::uint32_t value = 0;
            m_parser.RequireName(element, u"type", kLandmarkRecognizerTypes, value);
            recognizer->SetType(value);

            // The children push nothing: their errors name the recognizer.
            bool hasResource = false;
            ForEachChildElement(
                element,
                [&](QXML::CXmlElement* child)
                {
                    if (IsDomNodeName(child, u"Param"))
                    {
                        std::uint32_t id = 0;
                        const char16_t* paramValue = nullptr;
                        m_parser.ReadParamInPlace(child, kLandmarkParamNames, id, paramValue);
                        recognizer->SetParam(id, paramValue);
                    }
                    else if (IsDomNodeName(child, u"Resource"))
                    {
                        if (hasResource)
                            m_parser.RaiseError(u"Landmarks stringId must be only one.");
                        const char16_t* const stringId =
                            m_parser.RequireAttribute(child, u"stringId");
                        recognizer->SetResource(stringId);
                        // Only a non-empty stringId closes the slot. After an empty one a later
                        // Resource is still accepted and set; after a non-empty one the next
                        // Resource raises the error above.
                        hasResource = *stringId != 0;
                    }
                });
            out = recognizer;
            return 1;
        });
}
