# The layers of the program: what each library or program may include from the
# other folders of this repository. A file that includes a header from a
# folder its layer may not use stops the build (see cmake/check_includes.cmake);
# the include paths of third-party headers are given only to the targets that
# use them.

set(CARRELO_FOLDERS common platform db transfer app cli tools testkit accessdriver bench tests)

# carrelo_layer(<target> MAY_INCLUDE <folder>...)
#   Checks every source and header of <target> before it is compiled.
function(carrelo_layer target)
  cmake_parse_arguments(ARG "" "" "MAY_INCLUDE" ${ARGN})
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_files "")
  foreach(_source IN LISTS _sources)
    if(_source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(_file ${_source} ABSOLUTE BASE_DIR ${_dir})
    list(APPEND _files ${_file})
  endforeach()
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes.cmake)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes.checked)
  file(CONFIGURE OUTPUT ${_list} CONTENT
"set(SOURCE_ROOT [==[${PROJECT_SOURCE_DIR}]==])
set(OWNER [==[${target}]==])
set(FILES [==[${_files}]==])
set(FOLDERS [==[${CARRELO_FOLDERS}]==])
set(ALLOWED [==[${ARG_MAY_INCLUDE}]==])
set(STAMP [==[${_stamp}]==])
")
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${_list} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${_files} ${_list} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${_stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
