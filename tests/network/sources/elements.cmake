# The element index and the element storage.
target_sources(${ROVADEL_TARGET} PRIVATE
    ElementIndexTest.cpp)
# The directions network over ASCII-map networks: binding, value requests and topology queries.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirNetworkTest.cpp)
target_sources(${ROVADEL_TARGET} PRIVATE
    DirNetworkPartsTest.cpp)
