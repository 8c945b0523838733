# The token factory and its tables of built-in and select tokens.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/factory/CLngTokenFactoryIm.cpp
    src/factory/CLngTokenTables.cpp
    src/factory/RouteTokenCreators.cpp
    src/factory/SelectAndPlaceCreators.cpp)
