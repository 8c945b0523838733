# The configuration parser's frame.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/parser/CDirConfigDOMParserIm.cpp
    src/parser/CXmlParsingErrors.cpp)
