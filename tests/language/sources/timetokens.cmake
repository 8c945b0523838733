# The time, date, duration, day-number, stop-arrival and time-zone tokens over a planned trip.
target_sources(${ROVADEL_TARGET} PRIVATE
    TimeTokensTest.cpp)
