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
