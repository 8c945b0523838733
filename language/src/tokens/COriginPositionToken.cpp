/*
 * Both tokens generate their arguments under an altered copy of the generation context, so the
 * arguments speak of another route element while the caller's context stays unchanged. One changes
 * only the element type, to junction; the other puts in a whole origin setting but carries the
 * element type over, so a junction chosen outside still holds inside.
 */
#include "tokens/COriginPositionToken.h"

#include "core/CMyUnkWrap.h"
#include "language/CLngGenerationContext.h"
#include "tokens/CLngTokenColl.h"
#include "tokens/CLngTokenResults.h"

#include <utility>

CIntersectionToken::CIntersectionToken(const CMyUnkPtr<CLngTokenColl>& arguments)
    : m_argument((*arguments)[0])
{
}

CIntersectionToken::~CIntersectionToken() = default;

void CIntersectionToken::Generate(const CLngGenerationContext* context,
                                  CMyUnkPtr<CLngTokenResultI>& result)
{
    CLngGenerationContext junction = *context;
    junction.originSetting.elementType = eOETJunction;
    m_argument->Generate(&junction, result);
}

COriginPositionToken::COriginPositionToken(const SOriginSetting& setting,
                                           CMyUnkPtr<CLngTokenColl> arguments) noexcept
    : m_setting(setting), m_arguments(std::move(arguments))
{
}

COriginPositionToken::~COriginPositionToken() = default;

void COriginPositionToken::Generate(const CLngGenerationContext* context,
                                    CMyUnkPtr<CLngTokenResultI>& result)
{
    CLngGenerationContext origin = *context;
    // A setting with neither flag leaves the context's origin in force, and the token then merely
    // gathers its arguments' pieces.
    if (m_setting.originSet != 0 || m_setting.systemKeySet != 0)
    {
        // Saved first because the next assignment replaces the whole setting. Inside a
        // CIntersectionToken, kDoorOriginSetting with its own eOETEdge thus still runs as
        // eOETJunction.
        const std::uint32_t elementType = origin.originSetting.elementType;
        origin.originSetting = m_setting;
        origin.originSetting.elementType = elementType;
    }
    CMyUnkPtr<CLngTokenTextColl> texts = MakeMyUnk<CLngTokenTextColl>();
    const std::uint32_t count = m_arguments ? m_arguments->GetCount() : 0u;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CMyUnkPtr<CLngTokenResultI> piece;
        (*m_arguments)[i]->Generate(&origin, piece);
        texts->AddAll(*piece);
    }
    // The result is variable whatever flags the arguments' results had, and without arguments it
    // has no pieces.
    result = MakeMyUnk<CLngTokenResultIm>(1u, std::move(texts));
}
