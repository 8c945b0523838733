# OpenStreetMap extracts drawn as ASCII maps, written as OSM XML for the import.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::host)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../import/DrawnExtract.cpp)
