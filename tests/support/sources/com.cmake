# Reading compressed geometry texts back, as a client does.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../com/CompressedGeometryReader.cpp)
