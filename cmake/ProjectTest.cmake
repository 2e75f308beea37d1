# Helpers for test, stress, benchmark and fuzz targets.
include(GoogleTest)
set(PROJECT_TEST_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The test labels a build runs (a list of unit, gui, stress, e2e, fuzz); empty: every label. A
# test executable whose label is not among them stays out of the default target, so a build that
# runs only some tests compiles only those. ctest lists such an executable as "<target>_NOT_BUILT"
# with no test label, so the presets' label filters never select it.
set(PROJECT_TEST_LABELS "" CACHE STRING "Test labels this build runs (empty: all)")

# One ctest test per GoogleTest case, or, for an executable whose label is in
# PROJECT_TESTS_PER_EXECUTABLE, one test per executable that runs all its cases in one process:
# the same cases, without a process start per case (Qt's platform plugin, fonts, the settings
# store; in the sanitizer build a leak check), which costs more than most cases themselves.
# End-to-end tests stay one test per case: they wait on real time and run several at once.
set(PROJECT_TESTS_PER_EXECUTABLE "" CACHE STRING
    "Labels whose GoogleTest executables are registered as one test each (empty: none)")

# project_discover_tests(<target> <gtest_discover_tests arguments>): gtest_discover_tests, or one
# test named <target> (<target>.<filter> with TEST_FILTER) carrying the same properties.
# A case that skips itself (GTEST_SKIP) makes its test skipped, not passed, both ways: CMake's
# gtest_discover_tests gives every case it adds SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"; a
# whole executable runs under cmake/run_whole_gtest.sh, which exits with SKIP_RETURN_CODE 77 when
# a case skipped and none failed.
function(project_discover_tests target)
    cmake_parse_arguments(A "NO_PRETTY_VALUES;NO_PRETTY_TYPES" "DISCOVERY_TIMEOUT;TEST_FILTER"
                          "PROPERTIES" ${ARGN})
    # The properties arrive as one flat list; every key is a keyword here, so lists survive.
    cmake_parse_arguments(P "" "TIMEOUT;RUN_SERIAL;COST" "LABELS;ENVIRONMENT;RESOURCE_LOCK"
                          ${A_PROPERTIES})
    set(_whole FALSE)
    foreach(_label IN LISTS P_LABELS)
        if(_label IN_LIST PROJECT_TESTS_PER_EXECUTABLE)
            set(_whole TRUE)
        endif()
    endforeach()
    if(NOT _whole)
        gtest_discover_tests(${target} ${ARGN})
        return()
    endif()
    set(_name ${target})
    set(_args "")
    if(A_TEST_FILTER)
        string(MAKE_C_IDENTIFIER "${A_TEST_FILTER}" _filter)
        set(_name "${target}.${_filter}")
        set(_args "--gtest_filter=${A_TEST_FILTER}")
    endif()
    add_test(NAME ${_name}
             COMMAND ${PROJECT_TEST_CMAKE_DIR}/run_whole_gtest.sh $<TARGET_FILE:${target}> ${_args})
    # A whole executable under a sanitizer on two busy cores; the cases' own watchdogs end a
    # case that stops making progress long before.
    set_tests_properties(${_name} PROPERTIES LABELS "${P_LABELS}" TIMEOUT 1800 SKIP_RETURN_CODE 77)
    foreach(_key ENVIRONMENT RESOURCE_LOCK RUN_SERIAL COST)
        if(P_${_key})
            set_tests_properties(${_name} PROPERTIES ${_key} "${P_${_key}}")
        endif()
    endforeach()
endfunction()

# project_test_target(<target> <label>): builds <target> by default only when <label> is run.
function(project_test_target target label)
    if(PROJECT_TEST_LABELS AND NOT label IN_LIST PROJECT_TEST_LABELS)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
    project_test_unity(${target})
    project_test_pch(${target})
endfunction()

# A test executable of several *_test.cpp sources compiles them eight to a translation unit: each
# source then parses gtest.h, Qt and the standard library once for eight, which makes the
# executable about 40 % cheaper to build. Every *_test.cpp keeps its code (its anonymous namespace
# included) inside a namespace named after the file, so that sources compiled together never
# clash. The executable's other sources are compiled alone.
function(project_test_unity target)
    get_target_property(_sources ${target} SOURCES)
    set(_tests ${_sources})
    list(FILTER _tests INCLUDE REGEX "_test\\.cpp$")
    list(LENGTH _tests _count)
    if(_count LESS 2)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    set(_others ${_sources})
    list(FILTER _others EXCLUDE REGEX "_test\\.cpp$")
    if(_others)
        set_source_files_properties(${_others} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

# gtest.h with the standard library is about 100,000 lines, a third of a test source's compile
# time, and Qt's headers as much again. With clang (the dev and sanitizer builds) every test
# executable loads one precompiled header built once for the whole build: GoogleTest, gmock and the standard
# library, and for the executables that link Qt, Qt's Core, Gui, Widgets, Network and Test headers
# as well (Qt's keywords stay out of the others, whose code model, PIE without Qt's PIC, differs
# too). clang takes a precompiled header whose macros the source adds to but never changes, and
# the sanitizer flags are the same for the whole build. Fuzz targets, compiled with a fuzzer flag
# of their own, load a third header: the standard library alone. g++ (the release build of the
# benchmarks) is left alone: its precompiled header is so large that loading it for every source
# costs as much as parsing the header.
# project_test_pch(<target>) marks the executable; the header is chosen once configuration is
# done, when every executable's libraries are known.
function(project_test_pch target)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY PROJECT_TEST_PCH_TARGETS ${target})
endfunction()

# True in <out> when <target> links Qt, directly or through the project's libraries.
function(project_links_qt target out)
    set(_todo ${target})
    set(_done "")
    while(_todo)
        list(POP_FRONT _todo _item)
        # A library linked from another folder is recorded as <name>::@<folder id>.
        string(REGEX REPLACE "::@.*$" "" _item "${_item}")
        if(_item MATCHES "^Qt5::")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(_item IN_LIST _done OR NOT TARGET ${_item})
            continue()
        endif()
        list(APPEND _done ${_item})
        get_target_property(_imported ${_item} IMPORTED)
        if(_imported)
            continue()
        endif()
        get_target_property(_type ${_item} TYPE)
        if(NOT _type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(_libs ${_item} LINK_LIBRARIES)
            if(_libs)
                list(APPEND _todo ${_libs})
            endif()
        endif()
        get_target_property(_libs ${_item} INTERFACE_LINK_LIBRARIES)
        if(_libs)
            list(APPEND _todo ${_libs})
        endif()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# The shared precompiled header <donor>: an executable of its own, so that its code model is the
# tests' own.
function(project_test_pch_donor donor qt)
    set(_source ${CMAKE_BINARY_DIR}/${donor}.cpp)
    if(NOT EXISTS ${_source})
        file(WRITE ${_source} "int main()\n{\n    return 0;\n}\n")
    endif()
    add_executable(${donor} EXCLUDE_FROM_ALL ${_source})
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    set(_std ${PROJECT_PCH_STD_HEADERS})
    if(qt STREQUAL "FUZZ")
        # The fuzz targets' own: the standard library, compiled with the fuzzer flag they carry.
        target_compile_options(${donor} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${donor} PRIVATE project_warnings)
        target_precompile_headers(${donor} PRIVATE ${_std})
        return()
    endif()
    target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock project_warnings)
    set(_headers <gtest/gtest.h> <gmock/gmock.h> ${_std})
    if(qt)
        target_link_libraries(${donor} PRIVATE Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network
                                               Qt5::Test)
        list(APPEND _headers <QtCore> <QtGui> <QtWidgets> <QtNetwork> <QtTest>)
    endif()
    target_precompile_headers(${donor} PRIVATE ${_headers})
endfunction()

function(project_assign_test_pch)
    get_property(_targets GLOBAL PROPERTY PROJECT_TEST_PCH_TARGETS)
    foreach(_target IN LISTS _targets)
        get_target_property(_pch ${_target} PRECOMPILE_HEADERS)
        get_target_property(_reuse ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(_fuzz ${_target} PROJECT_FUZZ_TARGET)
        # An executable compiled with an optimisation level of its own (the encoder's quality
        # tests) differs from the header's predefined macros.
        get_target_property(_options ${_target} COMPILE_OPTIONS)
        if(_pch OR _reuse OR _options MATCHES "(^|;)-O[0-9s]")
            continue()
        endif()
        project_links_qt(${_target} _qt)
        if(_fuzz)
            # A fuzz target that links Qt compiles as position-independent code, which a header
            # precompiled for the others would not match: it parses its headers.
            if(_qt)
                continue()
            endif()
            set(_donor project_test_pch_fuzz)
            set(_qt FUZZ)
        elseif(_qt)
            set(_donor project_test_pch_qt)
        else()
            set(_donor project_test_pch_core)
        endif()
        if(NOT TARGET ${_donor})
            project_test_pch_donor(${_donor} ${_qt})
        endif()
        target_precompile_headers(${_target} REUSE_FROM ${_donor})
    endforeach()
endfunction()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL project_assign_test_pch)
endif()

# project_gtest(<target> LABELS <labels> SOURCES <files> LIBS <libs> [PROPERTIES <props>])
# One GoogleTest executable whose cases are discovered at build time. The folder's own label comes
# from the directory property LABELS of the calling tests/ folder. A COST among the properties
# (the seconds a whole executable takes) makes ctest start the longest first, so that a pass
# does not end with one of them running alone.
function(project_gtest target)
    cmake_parse_arguments(A "" "TIMEOUT" "LABELS;SOURCES;LIBS;PROPERTIES" ${ARGN})
    # Benchmarks only: the target exists (its folder may add to it) but is not built or run.
    if(BENCHMARKS_ONLY)
        add_executable(${target} EXCLUDE_FROM_ALL ${A_SOURCES})
    else()
        add_executable(${target} ${A_SOURCES})
    endif()
    target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                            project_warnings)
    if(BENCHMARKS_ONLY)
        return()
    endif()
    list(GET A_LABELS 0 _label)
    project_test_target(${target} ${_label})
    # Per test case: generous enough for a sanitizer build on two busy cores; the tests' own
    # watchdogs watch progress.
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    # gtest_discover_tests passes PROPERTIES on as a flat list, so only one label survives: the
    # first of LABELS. The folder's label comes from the directory property; executables that
    # need a further label (rt) are kept out of the builds that filter on it instead.
    project_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${_label} TIMEOUT ${A_TIMEOUT} ${A_PROPERTIES})
endfunction()

# project_test_program(<target> <label> SOURCES <files> [SCRATCH_HOME] [INCLUDES <dirs>]
# [DEFINITIONS <defs>] [UIC_PATHS <dirs>]): what project_e2e and project_screenshots make alike,
# an executable built when <label> is run, with tests/support on its include path.
function(project_test_program target label)
    cmake_parse_arguments(A "SCRATCH_HOME" "" "SOURCES;INCLUDES;DEFINITIONS;UIC_PATHS" ${ARGN})
    add_executable(${target} ${A_SOURCES})
    if(A_SCRATCH_HOME)
        target_link_libraries(${target} PRIVATE scratch_home)
    endif()
    project_test_target(${target} ${label})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${A_INCLUDES})
    if(A_DEFINITIONS)
        target_compile_definitions(${target} PRIVATE ${A_DEFINITIONS})
    endif()
    if(A_UIC_PATHS)
        set_property(TARGET ${target} PROPERTY AUTOUIC_SEARCH_PATHS ${A_UIC_PATHS})
    endif()
endfunction()

# project_e2e(<target> SOURCES <files> LIBS <libs> [options]): one end-to-end GoogleTest
# executable, built when the e2e label is run, with tests/support on its include path; one ctest
# case per test, labelled e2e, with a TIMEOUT (default 120) and, where given, ENVIRONMENT,
# RUN_SERIAL and RESOURCE_LOCK.
#   QT_MAIN        qt_gtest_main (the QApplication first) and Qt5::Test, else GTest::gtest_main
#   SCRATCH_HOME   the scratch HOME and XDG folders of tests/support/scratch_home.h
#   MULTICAST      the cases named *Multicast* hold RESOURCE_LOCK multicast_route: the group
#                  memberships on lo are one table for the whole machine
#   FIRST <filter> the cases the GoogleTest filter names wait a minute or more in real time: a
#                  COST makes ctest start them before the others, so that they run beside them
#                  rather than alone at the end (not with MULTICAST)
#   NO_PRETTY_VALUES, INCLUDES <dirs>, DEFINITIONS <defs>, UIC_PATHS <dirs> (the forms whose
#                  ui_*.h the test includes), DEPENDS <targets> (programs the test starts)
function(project_e2e target)
    cmake_parse_arguments(A "QT_MAIN;SCRATCH_HOME;MULTICAST;NO_PRETTY_VALUES;RUN_SERIAL"
                          "TIMEOUT;RESOURCE_LOCK;FIRST"
                          "SOURCES;LIBS;INCLUDES;DEFINITIONS;UIC_PATHS;DEPENDS;ENVIRONMENT"
                          ${ARGN})
    set(_scratch "")
    if(A_SCRATCH_HOME)
        set(_scratch SCRATCH_HOME)
    endif()
    project_test_program(${target} e2e ${_scratch} SOURCES ${A_SOURCES} INCLUDES ${A_INCLUDES}
                         DEFINITIONS ${A_DEFINITIONS} UIC_PATHS ${A_UIC_PATHS})
    if(A_QT_MAIN)
        set(_main qt_gtest_main GTest::gtest Qt5::Test)
    else()
        set(_main GTest::gtest GTest::gtest_main)
    endif()
    target_link_libraries(${target} PRIVATE ${A_LIBS} ${_main} project_warnings)
    if(A_DEPENDS)
        add_dependencies(${target} ${A_DEPENDS})
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 120)
    endif()
    set(_options DISCOVERY_TIMEOUT 60)
    if(A_NO_PRETTY_VALUES)
        list(APPEND _options NO_PRETTY_VALUES)
    endif()
    set(_properties LABELS e2e TIMEOUT ${A_TIMEOUT})
    if(A_RESOURCE_LOCK)
        list(APPEND _properties RESOURCE_LOCK ${A_RESOURCE_LOCK})
    endif()
    set(_serial "")
    if(A_RUN_SERIAL)
        set(_serial RUN_SERIAL TRUE)
    endif()
    set(_environment "")
    if(A_ENVIRONMENT)
        set(_environment ENVIRONMENT "${A_ENVIRONMENT}")
    endif()
    if(A_MULTICAST AND A_FIRST)
        message(FATAL_ERROR "project_e2e(${target}): FIRST is not made for MULTICAST targets")
    endif()
    if(A_MULTICAST)
        project_discover_tests(${target} ${_options} TEST_FILTER "-*Multicast*"
            PROPERTIES ${_properties} ${_serial} ${_environment})
        project_discover_tests(${target} ${_options} TEST_FILTER "*Multicast*"
            PROPERTIES ${_properties} RESOURCE_LOCK multicast_route ${_serial} ${_environment})
    elseif(A_FIRST)
        project_discover_tests(${target} ${_options} TEST_FILTER "-${A_FIRST}"
            PROPERTIES ${_properties} ${_serial} ${_environment})
        project_discover_tests(${target} ${_options} TEST_FILTER "${A_FIRST}"
            PROPERTIES ${_properties} COST 1000 ${_serial} ${_environment})
    else()
        project_discover_tests(${target} ${_options}
            PROPERTIES ${_properties} ${_serial} ${_environment})
    endif()
endfunction()

# project_screenshots(<target> TEST <name> SOURCES <files> LIBS <libs> [options]): a program
# that renders windows under a virtual X server (scripts/peers/with-xvfb.sh, 1280x1024x24, the
# xcb platform) into <build>/screenshots for a person to look at, and fails when a picture is
# missing or of a single colour. The test <name> is labelled gui (or LABEL) and the folder's
# label, TIMEOUT 600 (a bound on a hang: with-xvfb.sh alone allows the X server 300 s to start
# on a starved machine). Plain builds only: the X client libraries keep allocations until exit,
# which the leak checker would report.
#   ENVIRONMENT <VAR=value...>  further variables for the program
#   SCRATCH_HOME, DEFINITIONS <defs>, UIC_PATHS <dirs> as for project_e2e
function(project_screenshots target)
    cmake_parse_arguments(A "SCRATCH_HOME" "TEST;LABEL"
                          "SOURCES;LIBS;DEFINITIONS;UIC_PATHS;ENVIRONMENT" ${ARGN})
    if(SANITIZE)
        return()
    endif()
    if(NOT A_LABEL)
        set(A_LABEL gui)
    endif()
    set(_scratch "")
    if(A_SCRATCH_HOME)
        set(_scratch SCRATCH_HOME)
    endif()
    project_test_program(${target} ${A_LABEL} ${_scratch} SOURCES ${A_SOURCES}
                         DEFINITIONS ${A_DEFINITIONS} UIC_PATHS ${A_UIC_PATHS})
    target_link_libraries(${target} PRIVATE ${A_LIBS} Qt5::Widgets Qt5::Test project_warnings)
    get_directory_property(_dirlabels LABELS)
    add_test(NAME ${A_TEST}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/peers/with-xvfb.sh -screen 1280x1024x24 --
                     env QT_QPA_PLATFORM=xcb ${A_ENVIRONMENT}
                     $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/screenshots)
    set_tests_properties(${A_TEST} PROPERTIES LABELS "${A_LABEL};${_dirlabels}" TIMEOUT 600)
endfunction()

# project_stress(<name> COMMAND <cmd...> LABELS <labels>): a bounded real-thread test.
function(project_stress name)
    cmake_parse_arguments(A "" "TIMEOUT" "COMMAND;LABELS" ${ARGN})
    if(BENCHMARKS_ONLY)
        return()
    endif()
    # The whole run under ThreadSanitizer on two busy cores; the stress loops' own watchdogs end
    # a run that stops making progress long before.
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 900)
    endif()
    get_directory_property(_dirlabels LABELS)
    list(GET A_COMMAND 0 _exe)
    if(TARGET ${_exe})
        project_test_target(${_exe} stress)
    endif()
    add_test(NAME ${name} COMMAND ${A_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS "stress;${A_LABELS};${_dirlabels}"
                                            TIMEOUT ${A_TIMEOUT})
endfunction()

# project_benchmark(<target> SOURCES <files> LIBS <libs>): built in CI, never run as a test.
# Every benchmark joins the target "benchmarks" and the list <build>/benchmarks.txt (one
# executable path a line), from which scripts/bench.sh runs them all. Each states its budget with
# tests/support/bench_budget.h.
if(BUILD_BENCHMARKS AND NOT TARGET benchmarks)
    add_custom_target(benchmarks)
endif()
function(project_benchmark target)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT BUILD_BENCHMARKS)
        return()
    endif()
    add_executable(${target} ${A_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main
                                            project_warnings)
    # bench_budget.h: the counters that state each benchmark's goal beside its figure.
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_dependencies(benchmarks ${target})
    set_property(GLOBAL APPEND PROPERTY PROJECT_BENCHMARKS ${target})
endfunction()

# Writes <build>/benchmarks.txt; called once at the end of the top-level CMakeLists.txt.
function(project_write_benchmark_list)
    get_property(_targets GLOBAL PROPERTY PROJECT_BENCHMARKS)
    set(_content "")
    foreach(_t IN LISTS _targets)
        string(APPEND _content "$<TARGET_FILE:${_t}>\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks.txt CONTENT "${_content}")
endfunction()

# project_fuzzer(<name> SOURCES <files> LIBS <libs> [RUNS <n>]): a libFuzzer target with a
# bounded smoke run (20000 inputs unless RUNS says otherwise) over its checked-in seeds in
# tests/fuzz/corpus/<name>/. New inputs go to an empty build folder.
function(project_fuzzer name)
    cmake_parse_arguments(A "" "RUNS" "SOURCES;LIBS" ${ARGN})
    if(NOT A_RUNS)
        set(A_RUNS 20000)
    endif()
    if(NOT BUILD_FUZZERS OR BENCHMARKS_ONLY)
        return()
    endif()
    add_executable(fuzz_${name} ${A_SOURCES})
    set_target_properties(fuzz_${name} PROPERTIES PROJECT_FUZZ_TARGET TRUE)
    project_test_target(fuzz_${name} fuzz)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
    set_property(GLOBAL APPEND PROPERTY PROJECT_FUZZED_LIBS ${A_LIBS})
    set(_new ${CMAKE_CURRENT_BINARY_DIR}/fuzz_new_${name})
    file(MAKE_DIRECTORY ${_new})
    add_test(NAME fuzz.${name}
             COMMAND fuzz_${name} -runs=${A_RUNS} ${_new} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz" TIMEOUT 300)
endfunction()

# Called once at the end of the top-level CMakeLists.txt: the libraries the fuzz targets link, and
# the project's libraries those link in turn, get libFuzzer's coverage instrumentation, which
# guides the fuzzers. The test executables and the Qt side stay without it: it would only make
# them slower to compile and to run.
function(project_instrument_fuzzed_libraries)
    if(NOT BUILD_FUZZERS)
        return()
    endif()
    get_property(_todo GLOBAL PROPERTY PROJECT_FUZZED_LIBS)
    set(_done "")
    set(_instrumented "")
    while(_todo)
        list(POP_FRONT _todo _lib)
        # A library linked from another folder is recorded as <name>::@<folder id>.
        string(REGEX REPLACE "::@.*$" "" _lib "${_lib}")
        if(_lib IN_LIST _done OR NOT TARGET ${_lib})
            continue()
        endif()
        list(APPEND _done ${_lib})
        get_target_property(_imported ${_lib} IMPORTED)
        get_target_property(_type ${_lib} TYPE)
        if(_imported OR _type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        target_compile_options(${_lib} PRIVATE -fsanitize=fuzzer-no-link)
        list(APPEND _instrumented ${_lib})
        get_target_property(_deps ${_lib} LINK_LIBRARIES)
        if(_deps)
            list(APPEND _todo ${_deps})
        endif()
    endwhile()
    message(STATUS "Fuzzer coverage instrumentation: ${_instrumented}")
endfunction()

# Test targets run moc, uic and rcc only where their own sources need them. Qt's automatic code
# generation costs a step of its own for every target that has it on (a compiler run for moc's
# predefined macros, a scan of every source, a generated source to compile), and most test
# executables and test libraries define no QObject, include no form and list no resource. A target
# keeps moc when one of its sources, or the header beside one, holds Q_OBJECT, Q_GADGET or
# Q_NAMESPACE or includes a .moc or moc_ file; uic when a source includes a ui_ header; rcc when it
# lists a .qrc file. Called once configuration is done.
function(project_test_autogen)
    project_compiled_targets(_targets TESTS)
    foreach(_target IN LISTS _targets)
        get_target_property(_automoc ${_target} AUTOMOC)
        get_target_property(_autouic ${_target} AUTOUIC)
        get_target_property(_autorcc ${_target} AUTORCC)
        if(NOT _automoc AND NOT _autouic AND NOT _autorcc)
            continue()
        endif()
        get_target_property(_sources ${_target} SOURCES)
        get_target_property(_source_dir ${_target} SOURCE_DIR)
        set(_moc FALSE)
        set(_uic FALSE)
        set(_rcc FALSE)
        foreach(_source IN LISTS _sources)
            if(_source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir} OUTPUT_VARIABLE _path)
            if(_path MATCHES "\\.qrc$")
                set(_rcc TRUE)
                continue()
            endif()
            cmake_path(REPLACE_EXTENSION _path LAST_ONLY .h OUTPUT_VARIABLE _header)
            foreach(_file IN ITEMS ${_path} ${_header})
                if(NOT EXISTS ${_file} OR IS_DIRECTORY ${_file})
                    continue()
                endif()
                file(STRINGS ${_file} _hits REGEX
                     "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include [\"<](ui_|moc_|[^\">]*\\.moc[\">])")
                foreach(_hit IN LISTS _hits)
                    if(_hit MATCHES "#include [\"<]ui_")
                        set(_uic TRUE)
                    else()
                        set(_moc TRUE)
                    endif()
                endforeach()
            endforeach()
        endforeach()
        if(NOT _moc)
            set_target_properties(${_target} PROPERTIES AUTOMOC OFF)
        endif()
        if(NOT _uic)
            set_target_properties(${_target} PROPERTIES AUTOUIC OFF)
        endif()
        if(NOT _rcc)
            set_target_properties(${_target} PROPERTIES AUTORCC OFF)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL project_test_autogen)
