# Helpers shared by every subsystem's CMakeLists.txt.
#
# A subsystem's sources are listed in fragments under <folder>/sources/*.cmake, one fragment per area
# of the subsystem (each adds its files with target_sources). A folder without fragments yet still
# gives a (empty) library so that dependants link.

include_guard(GLOBAL)

set(ROVADEL_EMPTY_SOURCE "${CMAKE_BINARY_DIR}/rovadel_empty.cpp")
if(NOT EXISTS "${ROVADEL_EMPTY_SOURCE}")
    file(WRITE "${ROVADEL_EMPTY_SOURCE}" "// Placeholder translation unit for a library without sources yet.\n")
endif()

function(rovadel_include_fragments target)
    set(_folder "${CMAKE_CURRENT_SOURCE_DIR}/sources")
    if(ARGC GREATER 1)
        set(_folder "${ARGV1}")
    endif()
    file(GLOB _fragments CONFIGURE_DEPENDS "${_folder}/*.cmake")
    list(SORT _fragments)
    set(ROVADEL_TARGET ${target})
    foreach(_fragment IN LISTS _fragments)
        include("${_fragment}")
    endforeach()
    get_target_property(_sources ${target} SOURCES)
    if(NOT _sources)
        target_sources(${target} PRIVATE "${ROVADEL_EMPTY_SOURCE}")
    endif()
endfunction()

# rovadel_own_pure_virtual(<target>): the program or shared library gets a pure virtual call of
# its own (PureVirtualCall.cpp), so that the slots of its virtual tables for pure virtual
# functions are bound when it is linked instead of each being looked up when a process starts.
function(rovadel_own_pure_virtual target)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/PureVirtualCall.cpp")
endfunction()

# rovadel_subsystem(<name> [SHARED] [FRAGMENTS <folder>]): library rovadel_<name>, alias
# rovadel::<name>, public headers in include/, private ones in src/, source fragments from
# sources/ (or the given folder, for a subsystem folder that builds two libraries). The caller links
# its dependencies afterwards. Subsystems are
# static; the platform and host layers are shared, as the runtime and the host they stand in for are
# loaded once per process by the host and by librovadel.so alike.
function(rovadel_subsystem name)
    cmake_parse_arguments(ARG "SHARED" "FRAGMENTS" "" ${ARGN})
    if(ARG_SHARED)
        add_library(rovadel_${name} SHARED)
        set_target_properties(rovadel_${name} PROPERTIES
            VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
        install(TARGETS rovadel_${name} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
        rovadel_own_pure_virtual(rovadel_${name})
    else()
        add_library(rovadel_${name} STATIC)
    endif()
    add_library(rovadel::${name} ALIAS rovadel_${name})
    target_include_directories(rovadel_${name}
        PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
        PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    set_target_properties(rovadel_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(rovadel_${name} PRIVATE rovadel_warnings)
    if(ARG_FRAGMENTS)
        rovadel_include_fragments(rovadel_${name} "${ARG_FRAGMENTS}")
    else()
        rovadel_include_fragments(rovadel_${name})
    endif()
endfunction()

# rovadel_test_suite(<subsystem> LIBS ...): the GoogleTest executable <subsystem>_tests, labelled
# <subsystem>; its sources come from tests/<subsystem>/sources/*.cmake.
function(rovadel_test_suite subsystem)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _fragments CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/sources/*.cmake")
    if(NOT _fragments)
        return()
    endif()
    set(target ${subsystem}_tests)
    add_executable(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} rovadel_test_support GTest::gmock_main
        rovadel_warnings)
    rovadel_include_fragments(${target})
    gtest_discover_tests(${target}
        NO_PRETTY_VALUES
        PROPERTIES LABELS ${subsystem}
            ENVIRONMENT "ROVADEL_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/registry.reg"
            # The configuration files' tree images go to the build tree, not the user's cache.
            ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache"
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# rovadel_exact_build_rpath(<target> <install folder> <library target>...): the target's RUNPATH in
# the build tree lists the folders of these libraries of ours and nothing else; installed, the file
# has none, as CMake's own would. CMake's own build-tree RUNPATH ends in an empty entry (room it keeps
# for the install's rewrite), which the loader takes for the working folder: it looks for every
# system library that the file names there first, in each of some twenty hardware-capability
# subfolders (about 250 failed opens at each start of rovadel). For the programs and libraries a
# route process loads; <install folder> is where install(TARGETS) puts the target (bin, lib).
function(rovadel_exact_build_rpath target destination)
    set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON)
    set(folders "")
    foreach(library IN LISTS ARGN)
        list(APPEND folders "$<TARGET_FILE_DIR:${library}>")
    endforeach()
    list(JOIN folders ":" path)
    target_link_options(${target} PRIVATE "LINKER:-rpath,${path}")
    install(CODE "file(RPATH_REMOVE FILE
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\")")
endfunction()
