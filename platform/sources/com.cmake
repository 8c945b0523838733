# The COM runtime.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/com/Bstr.cpp
    src/com/ClassRegistry.cpp
    src/com/ComponentCategories.cpp
    src/com/ErrorInfo.cpp
    src/com/Guid.cpp
    src/com/MemoryStream.cpp
    src/com/SafeArray.cpp
    src/com/Variant.cpp)
