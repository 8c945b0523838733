# The directions exporter: its parameters, the "Directions" rows of a solve's routes and the
# direction items of each route as the JSON list of its blob.
target_sources(${ROVADEL_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../src/DirectionItemsExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/ExportValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionsExporter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/RVDirectionsExporterParams.cpp)
