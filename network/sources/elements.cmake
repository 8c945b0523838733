# The element index and the element storage.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/CNetworkElementsStorage.cpp
    src/CNetworkIDConvertor.cpp)
