/*
 * Runs a token tree once per call and joins the pieces of its result into a new string object.
 */
#include "strings/CLngStringGeneratorIm.h"

#include "core/CMyUnkWrap.h"
#include "language/CLngGenerationContext.h"
#include "language/CLngStringIm.h"
#include "language/CLngTokenI.h"

#include <cassert>
#include <utility>

CLngStringGeneratorIm::CLngStringGeneratorIm(CMyUnkPtr<CLngTokenI> root) noexcept
    : m_root(std::move(root))
{
    assert(m_root);
}

CLngStringGeneratorIm::~CLngStringGeneratorIm() = default;

void CLngStringGeneratorIm::Generate(void* callerData, CMyUnkPtr<CLngStringI>& string)
{
    // The context lives on this stack frame, so tokens may use it only until Generate returns.
    const CLngGenerationContext context = MakeStartingGenerationContext(callerData);
    CMyUnkPtr<CLngTokenResultI> result;
    m_root->Generate(&context, result);
    string = MakeMyUnk<CLngStringIm>(result);
}
