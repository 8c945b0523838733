# The wording of the shipped configuration on seeded routes of the real extracts, in both
# languages and units, and the goldens of three real routes.
target_sources(${ROVADEL_TARGET} PRIVATE WordingTest.cpp)
