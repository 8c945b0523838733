# The COM server base: object base and error reporting, module, object map and class lookup, name
# tables, traversal result element.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/ClassIDImpl.cpp
    src/ClassLookup.cpp
    src/ErrorInfoImpl.cpp
    src/Module.cpp
    src/NameTables.cpp
    src/ObjectMap.cpp
    src/RVStreetDirectionsResultElement.cpp
    src/Unknown.cpp)
