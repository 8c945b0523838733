# The library's load and unload hooks (registering the creatable host classes).
target_sources(${ROVADEL_TARGET} PRIVATE
    src/HostModule.cpp)
