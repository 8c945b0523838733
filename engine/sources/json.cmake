# The JSON feature sets of direction points and lines, written through the host's JSON writers
# and converter.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionsJson.cpp)
