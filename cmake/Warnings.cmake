# project_warnings: the warning set every target of this project compiles with.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Wno-unused-parameter
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

# engine_core_flags: the Qt-free real-time libraries build without exceptions and RTTI.
add_library(engine_core_flags INTERFACE)
target_compile_options(engine_core_flags INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
