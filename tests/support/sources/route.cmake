# Route models for tests: paths from a host solve or from listed records, and a directions network
# whose records and values a test lists.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::route rovadel::network rovadel::host)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../route/FakeDirectionsNetwork.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../route/PathBuilder.cpp)
