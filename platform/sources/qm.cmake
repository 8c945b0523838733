# The host core library.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/qm/FileSystemPath.cpp
    src/qm/Locale.cpp
    src/qm/MessageCatalogue.cpp
    src/qm/RegString.cpp
    src/qm/Stream.cpp
    src/qm/String.cpp
    src/qm/SxS.cpp
    src/qm/Units.cpp
    src/qm/XmlDom.cpp
    src/qm/XmlSerialize.cpp
    src/qm/XmlText.cpp)
