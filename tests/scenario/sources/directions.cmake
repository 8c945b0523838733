# The directions network over the West Oakland sample: the setup of librovadel.so's initialized
# data, a host solve, its caches, and every attribute of every element of two routes.
target_sources(${ROVADEL_TARGET} PRIVATE DirectionsNetworkScenarioTest.cpp)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_WEST_OAKLAND="/usr/share/doc/python-osmnx-doc/examples/tests/input_data/West-Oakland.osm.bz2")
