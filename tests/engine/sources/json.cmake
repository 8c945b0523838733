# The JSON feature sets of hand-made result trees over a host solve of an ASCII map, parsed with
# nlohmann's JSON parser.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionsJsonTest.cpp)
target_link_libraries(${ROVADEL_TARGET} PRIVATE nlohmann_json::nlohmann_json)
# The JSON sets beside the features writer's rows, on directions generated with the installed
# configuration: two routes on an ASCII map and the West Oakland demo route.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionsJsonAgreementTest.cpp)
