# The engine's reading of host solves on ASCII maps (with stand-ins for the host objects it never
# hands out: wrapped results, unpopulated traversal results, the directions agents).
target_sources(${ROVADEL_TARGET} PRIVATE
    SolveReadingTest.cpp)
