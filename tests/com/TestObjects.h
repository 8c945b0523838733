#pragma once

// Small classes on the COM base for the com tests.

#include "com/Unknown.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace comtest
{
struct ITestThing : IUnknown
{
    ROVADEL_INTERFACE(ITestThing, "6A1C0D5E-1111-4A2B-9C3D-000000000001");
    virtual HRESULT get_Number(std::int32_t* value) = 0;
};

struct ITestOther : IUnknown
{
    ROVADEL_INTERFACE(ITestOther, "6A1C0D5E-1111-4A2B-9C3D-000000000002");
    virtual HRESULT Twice(std::int32_t in, std::int32_t* out) = 0;
};

struct INotImplemented : IUnknown
{
    ROVADEL_INTERFACE(INotImplemented, "6A1C0D5E-1111-4A2B-9C3D-000000000003");
};

inline constexpr CLSID kClsidTestThing =
    rovadel::com::ParseGuid("6A1C0D5E-2222-4A2B-9C3D-000000000010");

// How many TestThing objects ran their final-release hook, and whether a hook ran before the
// destructor.
inline std::atomic<int> g_finalReleases{0};
inline std::atomic<bool> g_finalReleaseBeforeDestruction{false};

// A creatable class with an error source and a class id.
class TestThing : public rovadel::com::UnknownObject<ITestThing, ITestOther>
{
  public:
    ~TestThing() override { g_finalReleaseBeforeDestruction = m_finalReleased; }

    const char16_t* GetClassName() override { return u"TestThing"; }
    HRESULT GetClassID(CLSID* classId) override
    {
        return rovadel::com::CopyClassId(kClsidTestThing, classId);
    }
    const char16_t* GetErrorSource() override { return u"\"tovuRovadel.TestThing\""; }
    void FinalRelease() override
    {
        m_finalReleased = true;
        ++g_finalReleases;
    }

    HRESULT get_Number(std::int32_t* value) override
    {
        if (value == nullptr)
            return E_POINTER;
        *value = 42;
        return S_OK;
    }
    HRESULT Twice(std::int32_t in, std::int32_t* out) override
    {
        *out = 2 * in;
        return S_OK;
    }

  private:
    bool m_finalReleased = false;
};

// A class without error source and without class id (like the array classes' error side).
class PlainThing : public rovadel::com::UnknownObject<ITestThing>
{
  public:
    HRESULT get_Number(std::int32_t* value) override
    {
        *value = 7;
        return S_OK;
    }
};

// Classes whose constructor fails.
class ThrowsBadAlloc : public PlainThing
{
  public:
    ThrowsBadAlloc() { throw std::bad_alloc(); }
};

class ThrowsRuntimeError : public PlainThing
{
  public:
    ThrowsRuntimeError() { throw std::runtime_error("construction failed"); }
};
} // namespace comtest
