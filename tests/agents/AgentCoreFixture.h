#pragma once

// The fixture of the agent core's tests: an ASCII-map network with a solver context over it (the
// solver tests' fixture), the installed configuration, and the initialized data's class plugged
// into the module as the library's load hook plugs it.

#include "agents/CDirAgentCore.h"
#include "com/ClassFactory.h"
#include "com/ClassIds.h"
#include "com/Module.h"
#include "config/RVDirectionsEngineInitializedData.h"
#include "host/solver/SolverTestSupport.h"

#include <cstdlib>

namespace rovadel::host::solvertest
{
class AgentCoreFixture : public SolverFixture
{
  protected:
    void SetUp() override
    {
        setenv("ROVADEL_HOME", ROVADEL_INSTALLED_DATA, 1);
        ASSERT_EQ(S_OK, com::PlugClass<RVDirectionsEngineInitializedData>(
                            com::CLSID_RVDirectionsEngineInitializedData));
        ASSERT_EQ(S_OK, com::AttachModule());
    }

    // a----b----c----d along Main Street, b-e a side street, 40 m cells.
    void Street()
    {
        m_net.Map(R"(
            a----b----c----d
                 |
                 e
        )",
                  40.0);
        m_net.Way("abcd", test::Tags().Name(u"Main Street"));
        m_net.Way("be", test::Tags().Name(u"Side Street"));
    }

    // Binds core to the fixture's context over its network.
    HRESULT Bind(CDirAgentCore& core)
    {
        return core.Initialize(m_dataset.Get(), m_context.As<ISolverContextReference>().Get());
    }
};
} // namespace rovadel::host::solvertest
