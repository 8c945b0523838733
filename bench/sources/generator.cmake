# Recognition per element over the grid route of the directions network benchmark (its fixture
# is bench/network/DirNetworkFixture.h); the listed recognizers come from the test support's
# header-only recognition fakes.
target_sources(${ROVADEL_TARGET} PRIVATE generator/RecognitionBench.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::generator_model rovadel::network_adapter
    rovadel::config)
# Conflict resolution of thousands of overlapping results; the rules are built with the
# configuration's own Conflict classes, which are private to it.
target_sources(${ROVADEL_TARGET} PRIVATE generator/ConflictResolutionBench.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/config/src")
# Landmark search along a route against a table of 10,000 landmark points through the landmark
# stage, over the test support's listed directions network (compiled in here, as the test support
# library itself links GoogleTest) and its header-only landmark fakes.
target_sources(${ROVADEL_TARGET} PRIVATE generator/LandmarkBench.cpp
    "${PROJECT_SOURCE_DIR}/tests/support/route/FakeDirectionsNetwork.cpp")
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::generator)
# Generate of whole routes over a drawn map, through the test support's map network, style
# builder and map route (built only with the tests, which that support library belongs to).
if(TARGET rovadel_test_support)
    target_sources(${ROVADEL_TARGET} PRIVATE generator/GenerateBench.cpp)
    target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel_test_support rovadel::generator)
    # Directions of real routes of 10, 50 and 200 maneuvers on the Monaco and Andorra networks,
    # beside the drawn street of GenerateBench in the same iterations (the extracts' folder is
    # defined by the host fragment for the whole benchmark program).
    target_sources(${ROVADEL_TARGET} PRIVATE generator/RealNetworkDirectionsBench.cpp)
    target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::agents)
endif()
# Directions of the demo route across the West Oakland sample: route input and Generate, the
# import and the solve done once (the sample's and the installation folder's paths are defined by
# the host and network fragments for the whole benchmark program).
target_sources(${ROVADEL_TARGET} PRIVATE generator/WestOaklandBench.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE rovadel::agents)
