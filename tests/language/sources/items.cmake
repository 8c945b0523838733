# The items evaluator over stand-in instructions, rules and recognition results.
target_sources(${ROVADEL_TARGET} PRIVATE
    ItemsEvaluatorTest.cpp)
