# Landmark recognition: the browser over listed landmark tables, the table and attribute
# recognizers, and the landmark stage. The classes are private to the library, so the suite sees
# its sources folder (as the generator fragment sets).
target_sources(${ROVADEL_TARGET} PRIVATE
    LandmarkBrowserTest.cpp
    LandmarkMapTest.cpp
    IndexLandmarkRecognizersTest.cpp
    LandmarkStageTest.cpp
    TableLandmarkRecognizersTest.cpp)
