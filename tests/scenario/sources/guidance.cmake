# Seeded routes by car and on foot on the Monaco, Andorra and Campo Grande extracts, directed with
# the shipped styles through the route command's path and each item held against the junctions
# of the imported streets.
target_sources(${ROVADEL_TARGET} PRIVATE GuidanceRealDataTest.cpp)
