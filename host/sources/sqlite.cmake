# The host's queries through SQLite beside the geodatabase's (the network's stored topology).
target_sources(${ROVADEL_TARGET} PRIVATE
    src/sqlite/SqliteQueries.cpp)
