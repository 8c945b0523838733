# Road names: the name fields of a source, road names and their text pool, the names list reader
# and the shield descriptions as a value map.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/names/CNameGen.cpp
    src/names/CNameValueMapIm.cpp
    src/names/CNamesCache.cpp
    src/names/CRoadNameStaticImpl.cpp
    src/names/CSimpleNamesListReader.cpp)
