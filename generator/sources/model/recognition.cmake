# Recognition data bags and their merge table.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/RecognitionData.cpp)
