# Networks refused at open for evaluators that cannot give their costs.
target_sources(${ROVADEL_TARGET} PRIVATE network/NetworkEvaluatorCheckTest.cpp)
