# A route path with its stops and timing as the trip planner and the time tokens read it.
target_link_libraries(${ROVADEL_TARGET} PUBLIC rovadel::generator_model)
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../generator/TripBuilder.cpp)
