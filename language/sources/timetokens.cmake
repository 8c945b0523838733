# The time, date, duration, day-number, stop-arrival and time-zone tokens and their creators.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/factory/CLngTimeTokenCreators.cpp
    src/tokens/CLngTimeTokens.cpp)
