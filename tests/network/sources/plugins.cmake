# The routing plug-ins over a directions collection built by the tests.
target_sources(${ROVADEL_TARGET} PRIVATE
    RoutingPluginsTest.cpp)
