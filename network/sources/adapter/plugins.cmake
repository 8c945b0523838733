# The routing plug-ins and the FixUnnamed plug-in.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/plugins/CFixUnnamedPluginImp.cpp
    src/plugins/CPluginCollection.cpp)
