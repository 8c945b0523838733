# The street directions container and its directions document, parsed by Xerces-C and compared
# with the golden documents beside the tests; the tests set the core's thread locale.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionsDocumentTest.cpp
    StreetDirectionsContainerTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::core)
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_COM_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/../golden")
