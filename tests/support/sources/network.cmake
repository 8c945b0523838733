# The ASCII-map network builder.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::host)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../network/NetworkBuilder.cpp)
