# The trip planner and plan, and the landmark and schedule item merges.
target_sources(${ROVADEL_TARGET} PRIVATE
    ItemMergesTest.cpp
    TripPlanTest.cpp)
