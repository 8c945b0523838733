# The direction features of hand-made result trees over a host solve of an ASCII map, and of the
# West Oakland demo route generated with the installed configuration.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionFeaturesTest.cpp
    DirectionFeaturesWestOaklandTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_INSTALLED_DATA="${PROJECT_SOURCE_DIR}/data"
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
# The engine's street-direction and compact results of hand-made result trees over host solves of
# an ASCII map, and of West Oakland routes generated with the installed configuration.
target_sources(${ROVADEL_TARGET} PRIVATE
    EngineDirectionResultsTest.cpp
    EngineResultsWestOaklandTest.cpp)
