# Builders of configuration files for the configuration tests.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../config/StyleBuilder.cpp)
