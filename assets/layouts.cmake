# Layout sources: every assets/layouts/*.json is compiled by layoutc into
# ${ASSETS_BINARY_DIR}/<name>.ccbi when the project builds (target "layouts").

# add_layout_sources(TARGET SOURCE_DIR OUTPUT_DIR): one compile step per SOURCE_DIR/*.json,
# each writing OUTPUT_DIR/<name>.ccbi, and the target TARGET (built by default) depending on all.
function(add_layout_sources target source_dir output_dir)
    file(GLOB sources CONFIGURE_DEPENDS "${source_dir}/*.json")
    set(outputs)
    foreach(source ${sources})
        get_filename_component(name "${source}" NAME_WLE)
        set(output "${output_dir}/${name}.ccbi")
        add_custom_command(OUTPUT "${output}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_dir}"
            COMMAND layoutc "${source}" -o "${output}"
            DEPENDS "${source}" layoutc
            COMMENT "Compiling layout ${name}.json"
            VERBATIM)
        list(APPEND outputs "${output}")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

if(TARGET layoutc)
    add_layout_sources(layouts "${CMAKE_CURRENT_SOURCE_DIR}/layouts" "${ASSETS_BINARY_DIR}")
endif()
