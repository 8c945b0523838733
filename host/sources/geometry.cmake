# Geometry and spatial references, and the common base of host objects.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/ComObject.cpp
    src/geometry/EnvelopeObject.cpp
    src/geometry/GdalErrors.cpp
    src/geometry/GeometryFactory.cpp
    src/geometry/MultipartObject.cpp
    src/geometry/OgrBridge.cpp
    src/geometry/PointObject.cpp
    src/geometry/Projection.cpp
    src/geometry/Shape.cpp
    src/geometry/ShapeObject.cpp
    src/geometry/SpatialReferenceObject.cpp
    src/geometry/Wkb.cpp
    src/geometry/Wks.cpp)
