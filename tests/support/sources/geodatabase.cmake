# Reading tables back as canonical text, a feature class that counts its fetches and a row of one
# value, for tests.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::host)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../geodatabase/CountingFeatureClass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../geodatabase/TableDump.cpp)
