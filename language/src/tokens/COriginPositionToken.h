#pragma once

// Tokens that change which path element of the item the tokens inside them speak of: the
// "Intersection" wrapper (the junction there) and the origin position token (an origin of its
// own, from a position Token definition or fixed, as "Door" has it).

#include "core/CMyUnkPtr.h"
#include "language/CLngTokenI.h"
#include "language/SOriginSetting.h"

class CLngTokenColl;

// Its argument, generated at the junction of the origin the context names.
class CIntersectionToken : public CLngTokenI
{
  public:
    // Keeps the first argument; arguments holds at least one.
    explicit CIntersectionToken(const CMyUnkPtr<CLngTokenColl>& arguments);
    ~CIntersectionToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

  private:
    CMyUnkPtr<CLngTokenI> m_argument;
};

// Its arguments, generated with its own origin in place of the context's (the element type of the
// context kept), their pieces gathered into one variable result.
class COriginPositionToken : public CLngTokenI
{
  public:
    // arguments may be empty (no arguments).
    COriginPositionToken(const SOriginSetting& setting,
                         CMyUnkPtr<CLngTokenColl> arguments) noexcept;
    ~COriginPositionToken() override;

    void Generate(const CLngGenerationContext* context,
                  CMyUnkPtr<CLngTokenResultI>& result) override;

    const SOriginSetting& GetSetting() const noexcept { return m_setting; }

  private:
    SOriginSetting m_setting;
    CMyUnkPtr<CLngTokenColl> m_arguments;
};

// The fixed origin of "Door": the element named by the door position of the item's recognition.
inline constexpr SOriginSetting kDoorOriginSetting{
    0, eOTBegin, 0xFFFFFFFFu, 1, eSKTDoorPosition, ePTCurrent, eOETEdge};
