# The items evaluator: route items from recognition results and the style's instructions.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/items/CItemsEvaluator.cpp)
