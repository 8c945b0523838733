# Coordinates the importer refuses or reconciles (hostile numbers, the antimeridian).
target_sources(${ROVADEL_TARGET} PRIVATE import/OsmCoordinatesTest.cpp)
# The route report of the command line tool.
target_sources(${ROVADEL_TARGET} PRIVATE import/RouteReportTest.cpp)
# The coordinate check of XML extracts, chunk by chunk.
target_sources(${ROVADEL_TARGET} PRIVATE import/XmlCoordinateFilterTest.cpp)
