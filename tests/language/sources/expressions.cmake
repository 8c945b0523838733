# The lexer and parser of language expressions.
target_sources(${ROVADEL_TARGET} PRIVATE
    ExpressionLexerTest.cpp
    ExpressionParserTest.cpp
    ExpressionTreeDump.cpp)
target_include_directories(${ROVADEL_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/language/src)
