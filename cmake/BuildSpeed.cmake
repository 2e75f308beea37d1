# Shorter builds, same results: lld links the large debug executables several times faster than
# the default linker, and ccache serves objects a clean clone of the same sources compiled before.
# Both are used only when installed; the build is the same without them.
option(USE_LLD "Link with lld when it is installed" ON)
if(USE_LLD)
    find_program(LLD_LINKER ld.lld)
    if(LLD_LINKER)
        add_link_options(-fuse-ld=lld)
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
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    foreach(_property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(_options ${target} ${_property})
        if(_options)
            list(FILTER _options EXCLUDE REGEX "sanitize")
            set_target_properties(${target} PROPERTIES ${_property} "${_options}")
        endif()
    endforeach()
endfunction()
