# The directions setup, its builder and the initialized-data class, over a small in-memory
# network; the shared object is loaded to check that it hands out the class.
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../../config/src
    ${CMAKE_CURRENT_SOURCE_DIR})
# The shipped configuration, found by the path the build gives: __FILE__ is relative in builds
# whose compiler cache rewrites paths.
target_compile_definitions(${ROVADEL_TARGET} PRIVATE
    ROVADEL_INSTALLED_DATA="${PROJECT_SOURCE_DIR}/data")
target_sources(${ROVADEL_TARGET} PRIVATE
    setup/DirectionsSetupBuilderTest.cpp
    setup/DirectionsTestNetwork.cpp
    setup/DirSetupModelTest.cpp
    setup/InitializedDataTest.cpp)
if(TARGET rovadel)
    target_compile_definitions(${ROVADEL_TARGET} PRIVATE
        ROVADEL_SHARED_OBJECT="$<TARGET_FILE:rovadel>")
    target_link_libraries(${ROVADEL_TARGET} PRIVATE ${CMAKE_DL_LIBS})
    add_dependencies(${ROVADEL_TARGET} rovadel)
endif()
