# The engine as a caller drives it: the registry's route measure, the configuration of an
# installation of the test's own, the class factory and Generate on ASCII-map solves into
# GeoPackage classes and JSON writers (the class is private to the engine).
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionsEngineTest.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/engine/src")
