# The result tree, stops, recognition data and route items.
target_sources(${ROVADEL_TARGET} PRIVATE
    RecognitionDataTest.cpp
    ResultTreeTest.cpp
    RouteItemsTest.cpp
    StopsTest.cpp)
# The rule language over listed facts.
target_sources(${ROVADEL_TARGET} PRIVATE
    RuleFunctionsTest.cpp
    RuleLanguageTest.cpp
    RuleMapTest.cpp)
# The facts access, its occurrence caches and the built-in facts.
target_sources(${ROVADEL_TARGET} PRIVATE
    FactsTest.cpp
    SideFactsTest.cpp)
