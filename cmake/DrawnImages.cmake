# project_drawn_images(<target> NAME <name> DIR <folder> IMAGES <image...> COMMENT <text>)
# resources/<name>_gen.cpp draws <folder>/images/<image>.png at build time, resources/<name>.qrc
# gives each file its resource name, and rcc compiles them into <target>; the target's code
# registers them with Q_INIT_RESOURCE(<name>) (a static library's resources are not otherwise
# linked).
function(project_drawn_images target)
    cmake_parse_arguments(A "" "NAME;DIR;COMMENT" "IMAGES" ${ARGN})
    add_executable(${A_NAME}_gen ${PROJECT_SOURCE_DIR}/resources/${A_NAME}_gen.cpp)
    target_link_libraries(${A_NAME}_gen PRIVATE Qt5::Gui project_warnings)
    project_build_tool(${A_NAME}_gen)
    set(_files)
    foreach(_image IN LISTS A_IMAGES)
        list(APPEND _files ${A_DIR}/images/${_image}.png)
    endforeach()
    configure_file(${PROJECT_SOURCE_DIR}/resources/${A_NAME}.qrc ${A_DIR}/${A_NAME}.qrc COPYONLY)
    # The generators leak nothing, but Qt's image handlers keep their tables until exit: the leak
    # checker of a sanitizer build stays out of the build step.
    add_custom_command(OUTPUT ${_files}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:${A_NAME}_gen> ${A_DIR}/images
        DEPENDS ${A_NAME}_gen
        COMMENT "${A_COMMENT}"
        VERBATIM)
    set(_qrc ${CMAKE_CURRENT_BINARY_DIR}/qrc_${A_NAME}.cpp)
    add_custom_command(OUTPUT ${_qrc}
        COMMAND Qt5::rcc --name ${A_NAME} --output ${_qrc} ${A_DIR}/${A_NAME}.qrc
        DEPENDS ${A_DIR}/${A_NAME}.qrc ${_files}
        VERBATIM)
    set_source_files_properties(${_qrc} PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE ${_qrc})
endfunction()
