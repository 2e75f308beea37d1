# Helpers for test, stress, benchmark and fuzz targets.
include(GoogleTest)

# project_gtest(<target> LABELS <labels> SOURCES <files> LIBS <libs>)
# One GoogleTest executable whose cases are discovered at build time. The folder's own label comes
# from the directory property LABELS of the calling tests/ folder.
function(project_gtest target)
    cmake_parse_arguments(A "" "TIMEOUT" "LABELS;SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${target} ${A_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                            project_warnings)
    # Per test case: generous enough for a sanitizer build on two busy cores; the tests' own
    # watchdogs watch progress.
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    # gtest_discover_tests passes PROPERTIES on as a flat list, so only one label survives: the
    # first of LABELS. The folder's label comes from the directory property; executables that
    # need a further label (rt) are kept out of the builds that filter on it instead.
    list(GET A_LABELS 0 _label)
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${_label} TIMEOUT ${A_TIMEOUT} ${A_PROPERTIES})
endfunction()

# project_stress(<name> COMMAND <cmd...> LABELS <labels>): a bounded real-thread test.
function(project_stress name)
    cmake_parse_arguments(A "" "TIMEOUT" "COMMAND;LABELS" ${ARGN})
    # The whole run under ThreadSanitizer on two busy cores; the stress loops' own watchdogs end
    # a run that stops making progress long before.
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 900)
    endif()
    get_directory_property(_dirlabels LABELS)
    add_test(NAME ${name} COMMAND ${A_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS "stress;${A_LABELS};${_dirlabels}"
                                            TIMEOUT ${A_TIMEOUT})
endfunction()

# project_benchmark(<target> SOURCES <files> LIBS <libs>): built in CI, never run as a test.
function(project_benchmark target)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT BUILD_BENCHMARKS)
        return()
    endif()
    add_executable(${target} ${A_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main
                                            project_warnings)
endfunction()

# project_fuzzer(<name> SOURCES <files> LIBS <libs> [RUNS <n>]): a libFuzzer target with a
# bounded smoke run (20000 inputs unless RUNS says otherwise) over its checked-in seeds in
# tests/fuzz/corpus/<name>/. New inputs go to an empty build folder.
function(project_fuzzer name)
    cmake_parse_arguments(A "" "RUNS" "SOURCES;LIBS" ${ARGN})
    if(NOT A_RUNS)
        set(A_RUNS 20000)
    endif()
    if(NOT BUILD_FUZZERS)
        return()
    endif()
    add_executable(fuzz_${name} ${A_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
    set(_new ${CMAKE_CURRENT_BINARY_DIR}/fuzz_new_${name})
    file(MAKE_DIRECTORY ${_new})
    add_test(NAME fuzz.${name}
             COMMAND fuzz_${name} -runs=${A_RUNS} ${_new} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz" TIMEOUT 300)
endfunction()
