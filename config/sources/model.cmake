# The configuration model.
target_sources(${ROVADEL_TARGET} PRIVATE
    src/model/CDirConfigFormattingIm.cpp
    src/model/CDirConfigIm.cpp
    src/model/CDirConfigInstructionsIm.cpp
    src/model/CDirConfigResourceIm.cpp
    src/model/CDirConfigSectorsIm.cpp
    src/model/CDirConfigStyleIm.cpp
    src/model/CDirConfigSwitchIm.cpp
    src/model/CDirConfigTokenIm.cpp
    src/model/CDirValueMapIm.cpp)
