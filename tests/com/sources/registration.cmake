# Self-registration into a registry store of the test's own.
target_sources(${ROVADEL_TARGET} PRIVATE
    RegistrationTest.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/com/src")
