# The agent core both agents embed (settings, XML form, network defaults), the preparation of a
# solve's data once per solve and settings, and the check of prepared data before a run.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/CDirAgentCore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/CDirAgentCoreNetworkDefaults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/CDirAgentCoreSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/CDirAgentCoreXml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/PreparedDataCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/SolveDataPreparation.cpp)
