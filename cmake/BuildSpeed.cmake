# Shorter builds, same results: lld links the large debug executables several times faster than
# the default linker, and ccache serves objects a clean clone of the same sources compiled before.
# Both are used only when installed; the build is the same without them.
option(USE_LLD "Link with lld when it is installed" ON)
if(USE_LLD)
    find_program(LLD_LINKER ld.lld)
    if(LLD_LINKER)
        add_link_options(-fuse-ld=lld)
        # A Debug link on one thread, without merging equal strings: the build links many test
        # executables side by side, where lld's threads and its string merging cost about 40 % of
        # a link's processor time and make the link no faster.
        add_link_options($<$<CONFIG:Debug>:LINKER:-O0,--threads=1>)
    endif()
endif()

option(USE_CCACHE "Compile through ccache when it is installed" ON)
if(USE_CCACHE)
    find_program(CCACHE_PROGRAM ccache)
    if(CCACHE_PROGRAM)
        # Paths inside the source tree are hashed relative to it, so each fresh clone hits the
        # objects of the one before.
        set(_env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            # Test sources load a precompiled header in the clang builds (ProjectTest.cmake);
            # ccache serves them only with this sloppiness.
            list(APPEND _env CCACHE_SLOPPINESS=pch_defines,time_macros)
        endif()
        set(_launcher ${CMAKE_COMMAND} -E env ${_env} ${CCACHE_PROGRAM})
        set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
    endif()
endif()

# The standard library headers every precompiled header of the clang builds holds.
set(PROJECT_PCH_STD_HEADERS <algorithm> <atomic> <chrono> <cstring> <functional> <map> <memory>
                            <mutex> <string> <thread> <vector>)

# project_compiled_targets(<out> TESTS|PROGRAM): the libraries and executables of the tests/
# folders, or of all the other folders, once configuration is done.
function(project_compiled_targets out which)
    set(_found "")
    set(_dirs ${PROJECT_SOURCE_DIR})
    while(_dirs)
        list(POP_FRONT _dirs _dir)
        get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
        list(APPEND _dirs ${_subdirs})
        set(_in_tests FALSE)
        if(_dir MATCHES "/tests(/|$)")
            set(_in_tests TRUE)
        endif()
        set(_want_tests FALSE)
        if(which STREQUAL "TESTS")
            set(_want_tests TRUE)
        endif()
        if(_in_tests STREQUAL _want_tests)
            get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
            foreach(_target IN LISTS _targets)
                get_target_property(_type ${_target} TYPE)
                if(_type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
                    list(APPEND _found ${_target})
                endif()
            endforeach()
        endif()
    endwhile()
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# project_unity_production(): called once at the end of the top-level CMakeLists.txt. Every
# library and executable of the program's own folders (not the tests/ folders, whose targets
# ProjectTest.cmake handles) compiles its sources eight to a translation unit, which parses Qt
# and the standard library once for eight sources. Names of internal linkage stay apart across
# the sources of a target: a name that two sources of one target both define is a compile error
# here, and two helpers of one name with different parameters would overload each other silently,
# so the file-local helpers of a target's sources have names of their own.
option(PROJECT_UNITY "Compile the program's own sources eight to a translation unit" ON)
function(project_unity_production)
    if(NOT PROJECT_UNITY)
        return()
    endif()
    project_compiled_targets(_targets PROGRAM)
    foreach(_target IN LISTS _targets)
        set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # Compiled alone: generated sources (rcc's resource tables, the drawn images), each
        # of which defines the same file-local names as the next, and sources with a
        # using-directive at file scope, which would reach the sources after them.
        get_target_property(_sources ${_target} SOURCES)
        get_target_property(_source_dir ${_target} SOURCE_DIR)
        foreach(_source IN LISTS _sources)
            # Relative paths name files of the target's folder, not of this one.
            cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir} OUTPUT_VARIABLE _path)
            get_source_file_property(_generated ${_path} TARGET_DIRECTORY ${_target} GENERATED)
            set(_alone FALSE)
            if(_generated OR _source MATCHES "(^|/)qrc_[^/]*$")
                set(_alone TRUE)
            elseif(_source MATCHES "\\.cpp$")
                if(EXISTS ${_path})
                    file(STRINGS ${_path} _using REGEX "^using namespace ")
                    if(_using)
                        set(_alone TRUE)
                    endif()
                endif()
            endif()
            if(_alone)
                set_source_files_properties(${_path} TARGET_DIRECTORY ${_target}
                                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # Included into a unit, a source counts as a header to g++, which then warns
            # about its classes that hold file-local types.
            target_compile_options(${_target} PRIVATE -Wno-subobject-linkage)
        endif()
    endforeach()
endfunction()

# project_build_tool(<target>): an executable that runs during the build (an image or sound
# generator) rather than a part of the program or its tests. It defines no QObject, so Qt's code
# generators stay off, and a sanitizer build compiles it without the sanitizers: what it draws is
# checked by the tests of the program that shows it, and instrumenting it would only double its
# compile time.
function(project_build_tool target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
                                               PROJECT_BUILD_TOOL TRUE)
    foreach(_property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(_options ${target} ${_property})
        if(_options)
            list(FILTER _options EXCLUDE REGEX "sanitize")
            set_target_properties(${target} PROPERTIES ${_property} "${_options}")
        endif()
    endforeach()
endfunction()

# project_pch_production(): called once at the end of the top-level CMakeLists.txt, after the
# fuzzed libraries have their instrumentation. With clang (the dev and sanitizer builds) every
# library and executable of the program's own folders that links Qt loads a precompiled header
# built once for the whole build: Qt's Core, Gui, Widgets and Network headers and the standard
# library, which are most of the parsing of a Qt source. clang takes a precompiled header only
# from a compile with the same sanitizers and code model, so the header is made by a library of
# its own for each kind: with the fuzzers' coverage instrumentation, without it, and for the
# build tools, which are compiled without the sanitizers. The Qt-free libraries and a target
# compiled with an optimisation level of its own parse their headers. g++ (the release build of
# the benchmarks) is left alone, as for the tests.
function(project_pch_production)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    project_compiled_targets(_targets PROGRAM)
    foreach(_target IN LISTS _targets)
        get_target_property(_pch ${_target} PRECOMPILE_HEADERS)
        get_target_property(_reuse ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(_options ${_target} COMPILE_OPTIONS)
        project_links_qt(${_target} _qt)
        if(NOT _qt OR _pch OR _reuse OR _options MATCHES "(^|;)-O[0-9s]")
            continue()
        endif()
        get_target_property(_tool ${_target} PROJECT_BUILD_TOOL)
        if(_tool)
            set(_donor project_pch_qt_tool)
        elseif(_options MATCHES "(^|;)-fsanitize=fuzzer-no-link(;|$)")
            set(_donor project_pch_qt_fuzzed)
        else()
            set(_donor project_pch_qt)
        endif()
        if(NOT TARGET ${_donor})
            set(_source ${CMAKE_BINARY_DIR}/${_donor}.cpp)
            if(NOT EXISTS ${_source})
                file(WRITE ${_source} "// The precompiled header's own source: nothing else.\n")
            endif()
            add_library(${_donor} STATIC EXCLUDE_FROM_ALL ${_source})
            set_target_properties(${_donor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
            target_link_libraries(${_donor} PRIVATE project_warnings Qt5::Core Qt5::Gui
                                                    Qt5::Widgets Qt5::Network)
            if(_tool)
                project_build_tool(${_donor})
            elseif(_donor MATCHES "_fuzzed$")
                target_compile_options(${_donor} PRIVATE -fsanitize=fuzzer-no-link)
            endif()
            target_precompile_headers(${_donor} PRIVATE <QtCore> <QtGui> <QtWidgets> <QtNetwork>
                                                        ${PROJECT_PCH_STD_HEADERS})
        endif()
        target_precompile_headers(${_target} REUSE_FROM ${_donor})
    endforeach()
endfunction()
