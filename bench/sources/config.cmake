# Loading the shipped configuration: both styles and every language, beside the styles file alone
# and a plain read of the files.
target_sources(${ROVADEL_TARGET} PRIVATE config/ConfigLoadBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::config rovadel::core_dom)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_SHIPPED_DIRECTIONS="${PROJECT_SOURCE_DIR}/data/Rovadel/Directions")
