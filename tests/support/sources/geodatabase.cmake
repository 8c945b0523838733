# Reading tables back as canonical text, for tests.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::host)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../geodatabase/TableDump.cpp)
