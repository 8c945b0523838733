# The loading of the host's SQLite part (src/sqlite/SqlitePart.h, host/CMakeLists.txt).
target_sources(${ROVADEL_TARGET} PRIVATE
    src/sqlite/SqlitePart.cpp)
