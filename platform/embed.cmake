# suite_embed(TARGET NAME [BASE dir] FILES file...)
# Turns the files into a generated C++ source added to TARGET. Each file is
# registered under its path relative to BASE (default: the project's assets/
# folder), e.g. "buttons.png" or "roms/Bowling.bin", and found at run time
# with platform::FindEmbedded. The generated header "embed/NAME.h" declares
# SuiteEmbedRegister_NAME() for a program that wants to register explicitly.
set(SUITE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_gen.cmake CACHE INTERNAL "")

function(suite_embed target name)
  cmake_parse_arguments(E "" "BASE" "FILES" ${ARGN})
  if(NOT E_BASE)
    set(E_BASE ${PROJECT_SOURCE_DIR}/assets)
  endif()
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "suite_embed: ${name} is not a C identifier")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/embed)
  set(manifest ${dir}/${name}.files)
  set(lines "")
  foreach(f IN LISTS E_FILES)
    get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${E_BASE} ${abs})
    string(APPEND lines "${abs}|${rel}\n")
    list(APPEND deps ${abs})
  endforeach()
  file(WRITE ${manifest}.tmp "${lines}")
  configure_file(${manifest}.tmp ${manifest} COPYONLY)
  add_custom_command(
    OUTPUT ${dir}/${name}.cpp ${dir}/embed/${name}.h
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DMANIFEST=${manifest} -DOUT_DIR=${dir}
            -P ${SUITE_EMBED_SCRIPT}
    DEPENDS ${deps} ${manifest} ${SUITE_EMBED_SCRIPT}
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${name}.cpp)
  target_include_directories(${target} PRIVATE ${dir})
  target_link_libraries(${target} PRIVATE platform_core)
endfunction()
