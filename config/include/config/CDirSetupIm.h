#pragma once

// CDirSetupIm: the directions setup object. Created with MakeMyUnk<CDirSetupIm>(); filled by the
// setup builder, copied for each caller with CopyInto, adjusted by the caller through the value
// operations.

#include "config/CDirSetupI.h"
#include "core/CMyArray.h"
#include "core/CMyString.h"
#include "core/CMyUnkPtr.h"

#include <cstdint>

class CDirSetupIm : public CDirSetupI
{
  public:
    struct SValue
    {
        std::uint32_t enabled = 1;
        std::uint32_t id = 0;
        CMyString defaultText;
        std::uint32_t overridden = 0;
        CMyString overrideText;
    };
    struct SSourceSetup
    {
        std::uint32_t sourceId = 0;
        CMyUnkPtr<CDirSourceSetupI> setup;
    };

    CDirSetupIm();
    ~CDirSetupIm() override;
    CDirSetupIm(const CDirSetupIm&) = delete;
    CDirSetupIm& operator=(const CDirSetupIm&) = delete;

    bool GetValue(std::uint32_t id, const char16_t*& text) override;
    bool GetSourceSetup(std::uint32_t sourceId, CMyUnkPtr<CDirSourceSetupI>& setup) override;
    bool GetSignPosts(CMyUnkPtr<CSignPostsI>& signPosts) override;
    bool GetRoadSplits(CMyUnkPtr<CRoadSplitsI>& roadSplits) override;
    bool SetEnabled(std::uint32_t id, std::uint32_t enabled) override;
    bool SetOverride(std::uint32_t id, const char16_t* text) override;
    bool ClearOverride(std::uint32_t id) override;
    bool IsValid() override;
    std::uint32_t GetStringPairCount() override;
    bool
    GetStringPair(std::int32_t index, const char16_t*& first, const char16_t*& second) override;
    bool GetLandmarksSetup(CMyUnkPtr<CLandmarksSetupI>& landmarks) override;

    // Adds value id with text. Without an enabled record of id a record {enabled, id, text} is
    // made: a disabled first record of id is re-enabled and takes text as its default (its override
    // is cleared), so that lookups find the new text; with no record at all one is appended. With
    // an enabled record whose effective text equals text ignoring case nothing changes; a different
    // text throws std::runtime_error("Generic exception").
    void AddValue(std::uint32_t id, const char16_t* text);
    // Copies this setup into an empty target: value records and attribute name pairs by value, the
    // sub-objects as shared references. On an exception the target is cleared and it continues.
    void CopyInto(CDirSetupIm& target) const;
    // Releases every member and empties all lists.
    void Clear() noexcept;

    // Used by the builder.
    void AddSourceSetup(std::uint32_t sourceId, const CMyUnkPtr<CDirSourceSetupI>& setup);
    void SetSignPosts(const CMyUnkPtr<CSignPostsI>& signPosts);
    void SetRoadSplits(const CMyUnkPtr<CRoadSplitsI>& roadSplits);
    // Appends a pair; both arrays must have the same length before (else "Not implemented").
    void AddStringPair(const char16_t* networkName, const char16_t* configurationName);
    void SetLandmarksSetup(const CMyUnkPtr<CLandmarksSetupI>& landmarks);

    std::int32_t GetValueCount() const noexcept { return m_values.GetSize(); }
    std::int32_t GetSourceSetupCount() const noexcept { return m_sources.GetSize(); }

  private:
    SValue* FindFirst(std::uint32_t id) noexcept;

    CMyArray<SValue> m_values;
    CMyArray<SSourceSetup> m_sources;
    CMyUnkPtr<CSignPostsI> m_signPosts;
    CMyUnkPtr<CRoadSplitsI> m_roadSplits;
    CMyArray<CMyString> m_firstTexts;
    CMyArray<CMyString> m_secondTexts;
    CMyUnkPtr<CLandmarksSetupI> m_landmarks;
};
