# The generator object over a configuration written to a temporary folder, and its runs over drawn
# maps; the object's class is private to the library, so the suite sees its sources folder.
target_include_directories(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/../../generator/src)
target_sources(${ROVADEL_TARGET} PRIVATE
    GenerateTest.cpp
    GeneratorTest.cpp)
