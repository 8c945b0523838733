#pragma once

// CLandmarksSetupIm: the landmark sources of a setup with the kind of list each came from, in the
// order read. Created with MakeMyUnk<CLandmarksSetupIm>().

#include "config/CDirSetupI.h"
#include "core/CMyArray.h"

#include <cstdint>

class CLandmarksSetupIm : public CLandmarksSetupI
{
  public:
    CLandmarksSetupIm();
    ~CLandmarksSetupIm() override;
    CLandmarksSetupIm(const CLandmarksSetupIm&) = delete;
    CLandmarksSetupIm& operator=(const CLandmarksSetupIm&) = delete;

    std::uint32_t GetCount() override;
    std::uint32_t
    GetItem(std::int32_t index, CMyUnkPtr<CLandmarkSourceI>& source, std::uint32_t& kind) override;
    void Add(std::uint32_t kind, const CMyUnkPtr<CLandmarkSourceI>& source);

  private:
    struct SItem
    {
        std::uint32_t kind = 0;
        CMyUnkPtr<CLandmarkSourceI> source;
    };
    CMyArray<SItem> m_items;
};
