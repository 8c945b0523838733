# Counted objects, the UTF-16 string, containers and buffer holders.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/AngleMath.cpp
    src/CMyBitSet.cpp
    src/CMyNodePool.cpp
    src/CMyString.cpp
    src/CNarrowText.cpp
    src/CValueCache.cpp
    src/CWideScratchBuffer.cpp
    src/ComIdentity.cpp
    src/Ensure.cpp
    src/ObjectBlocks.cpp
    src/ReleaseStrings.cpp
    src/Utf16Text.cpp)
