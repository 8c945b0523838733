#pragma once

// The landmark recognizers over the network's landmark attributes: a guidance landmark named on
// an element of the stretch before a maneuver ("LANDMARK_GUIDANCE_NAME" with its preposition
// index), and the passage landmarks listed on the elements of an item's stretch
// ("LANDMARK_PASSAGE_NAME" with "LANDMARK_PASSAGE_POSITION"). Their items carry only the element
// (and list) index; the landmark tokens read the rest from the attributes.

#include "core/CMyUnkPtr.h"
#include "landmarks/CLandmarksRecognizerI.h"

#include <cstdint>

class CDirectionsNetworkI;
class CItemsCollectionI;
class CLngStringGeneratorI;
class CPathI;

class CIndexGuidanceLandmarksRecognizer : public CLandmarksRecognizerI
{
  public:
    // Throws "User erro." when the network lacks either guidance attribute.
    CIndexGuidanceLandmarksRecognizer(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                      const CMyUnkPtr<CLngStringGeneratorI>& text);
    ~CIndexGuidanceLandmarksRecognizer() override;

    void Init(const CMyUnkPtr<CPathI>& path, const CMyUnkPtr<CItemsCollectionI>& items) override;
    // For a maneuver item (result data with a category of 1 to 6): the element of the stretch
    // before it that names its guidance landmark.
    bool Recognize(std::uint32_t index, CMyUnkPtr<CItemsCollectionI>& landmarks) override;
    void Release() override;

    // The first and last element of item k's stretch (last below first when it has none).
    void GetItemElementRange(std::uint32_t k, std::uint32_t& first, std::uint32_t& last);
    // The element that carries the current item's guidance landmark: -1 for none.
    std::int64_t FindElement();

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CLngStringGeneratorI> m_text;
    CMyUnkPtr<CPathI> m_path;
    CMyUnkPtr<CItemsCollectionI> m_items;
    std::uint32_t m_current = 0;
    std::uint32_t m_nameAttribute = 0;
    std::uint32_t m_prepositionAttribute = 0;
};

class CIndexPassageLandmarksRecognizer : public CLandmarksRecognizerI
{
  public:
    // Throws "User erro." when the network lacks either passage attribute.
    CIndexPassageLandmarksRecognizer(const CMyUnkPtr<CDirectionsNetworkI>& network,
                                     const CMyUnkPtr<CLngStringGeneratorI>& text);
    ~CIndexPassageLandmarksRecognizer() override;

    void Init(const CMyUnkPtr<CPathI>& path, const CMyUnkPtr<CItemsCollectionI>& items) override;
    // The listed landmarks whose positions lie on the stretch of item index (both ends included),
    // elements ascending, list order within an element.
    bool Recognize(std::uint32_t index, CMyUnkPtr<CItemsCollectionI>& landmarks) override;
    void Release() override;

  private:
    CMyUnkPtr<CDirectionsNetworkI> m_network;
    CMyUnkPtr<CLngStringGeneratorI> m_text;
    CMyUnkPtr<CPathI> m_path;
    CMyUnkPtr<CItemsCollectionI> m_items;
    std::uint32_t m_nameAttribute = 0;
    std::uint32_t m_positionAttribute = 0;
};
