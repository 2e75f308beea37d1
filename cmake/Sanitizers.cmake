# Turns the SANITIZE cache list into compile and link flags for every target. The first report
# fails the test (-fno-sanitize-recover=all).
if(SANITIZE)
    list(JOIN SANITIZE "," _san)
    add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_san})
    if("address" IN_LIST SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # The check for stack use after return runs only when ASAN_OPTIONS asks for it
        # (detect_stack_use_after_return, off by default, and the tests leave it off), so the
        # code that would serve it is left out: 5 to 8 % of the compile of a test source.
        add_compile_options(-fsanitize-address-use-after-return=never)
    endif()
    if("undefined" IN_LIST SANITIZE)
        # Integer overflow that the code means to wrap is written in unsigned arithmetic, so the
        # checks stay on for everything else.
        add_compile_options(-fsanitize=float-divide-by-zero)
    endif()
endif()
# BUILD_FUZZERS: the libraries the fuzz targets reach are built with libFuzzer's coverage
# instrumentation (project_instrument_fuzzed_libraries in ProjectTest.cmake), nothing else.

# Tests that open Qt Multimedia's audio back-ends link AUDIO_TEST_SANITIZER_LIBS: in an
# AddressSanitizer build it switches the leak check off for them (see no_leak_check.cpp).
set(AUDIO_TEST_SANITIZER_LIBS "")
if("address" IN_LIST SANITIZE)
    add_library(no_leak_check OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizers/no_leak_check.cpp)
    set(AUDIO_TEST_SANITIZER_LIBS no_leak_check)
endif()
