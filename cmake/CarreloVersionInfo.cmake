# Version information for the Windows programs: the product, its version and
# what the program is, in Portuguese, in the file's properties and in
# Windows' own dialogs (the tests of the package read it back).
#   carrelo_version_info(<target> "<description>")
# Does nothing outside Windows.
function(carrelo_version_info target description)
  if(NOT WIN32)
    return()
  endif()
  set(CARRELO_RC_NAME ${target})
  set(CARRELO_RC_FILE ${target}.exe)
  set(CARRELO_RC_DESCRIPTION "${description}")
  # Four numbers: 0.1 is 0,1,0,0.
  set(CARRELO_RC_VERSION_COMMAS "")
  foreach(_part MAJOR MINOR PATCH TWEAK)
    set(_number "${PROJECT_VERSION_${_part}}")
    if(_number STREQUAL "")
      set(_number 0)
    endif()
    string(APPEND CARRELO_RC_VERSION_COMMAS "${_number},")
  endforeach()
  string(REGEX REPLACE ",$" "" CARRELO_RC_VERSION_COMMAS "${CARRELO_RC_VERSION_COMMAS}")
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
endfunction()
