# Self-registration of the module's classes in the registry store.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/Registration.cpp)
