# Road names: the name fields of a source, road names and their text pool, the names list readers,
# the shield descriptions as a value map, and the road-name attributes of a route with their
# evaluators.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/names/CConcreetNameAttrEvaluator.cpp
    src/names/CDataNameGen.cpp
    src/names/CNameGen.cpp
    src/names/CNamesListReader.cpp
    src/names/CNameValueMapIm.cpp
    src/names/CNamesCache.cpp
    src/names/CRoadNameCompare.cpp
    src/names/CRoadNameStaticImpl.cpp
    src/names/CSimpleNamesListReader.cpp)
