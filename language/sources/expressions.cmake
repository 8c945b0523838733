# The lexer and parser of language expressions and the parsed tree.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/expressions/CLngExpressionParser.cpp
    src/expressions/CLngExpressionTokenIm.cpp)
