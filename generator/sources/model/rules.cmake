# The rule language: lexers, operators and fact operands, the rule functions, the operand cache
# and the factory that parses rule texts.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/rules/CRuleEvaluatorFactory.cpp
    src/model/rules/CTokenEvaluatorManager.cpp
    src/model/rules/RuleFunctions.cpp
    src/model/rules/RuleLexer.cpp
    src/model/rules/RuleNetworkFunctions.cpp
    src/model/rules/RuleOperators.cpp)
