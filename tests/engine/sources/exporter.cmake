# The directions exporter on hand-made point, line, route and stop classes in GeoPackages (the
# parameter class is private to the engine), its parameters from ASCII-map solver contexts, and
# the JSON list of each row parsed with nlohmann's parser.
target_sources(${ROVADEL_TARGET} PRIVATE
    DirectionsExporterTest.cpp)
