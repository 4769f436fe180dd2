# Runs the include check of the build on small folders of fixtures, as a db
# layer that may include db/ and platform/ only: what it must refuse, what it
# must let through. Called with CHECK (the script), FIXTURES and WORK.
cmake_minimum_required(VERSION 3.25)

set(_cases
  # file                          refusal expected in the output ("" = passes)
  "db/stays_down.cpp|"
  "db/reaches_up.h|db/reaches_up.h includes transfer/engine.h"
  "db/reaches_up_relative.cpp|db/reaches_up_relative.cpp includes ../transfer/engine.h")

set(_failed "")
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _case "${_case}")
  list(GET _case 0 _file)
  list(LENGTH _case _length)
  set(_refusal "")
  if(_length GREATER 1)
    list(GET _case 1 _refusal)
  endif()
  string(MAKE_C_IDENTIFIER ${_file} _name)
  set(_stamp ${WORK}/${_name}.checked)
  file(REMOVE ${_stamp})
  file(WRITE ${WORK}/${_name}.cmake
"set(SOURCE_ROOT [==[${FIXTURES}]==])
set(OWNER fixture_db)
set(FILES [==[${FIXTURES}/${_file}]==])
set(FOLDERS platform db transfer)
set(ALLOWED db platform)
set(STAMP [==[${_stamp}]==])
")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${WORK}/${_name}.cmake -P ${CHECK}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_refusal STREQUAL "")
    if(NOT _result EQUAL 0 OR NOT EXISTS ${_stamp})
      string(APPEND _failed "\n${_file}: refused, expected to pass:\n${_out}")
    endif()
  else()
    string(FIND "${_out}" "${_refusal}" _at)
    if(_result EQUAL 0 OR EXISTS ${_stamp} OR _at EQUAL -1)
      string(APPEND _failed "\n${_file}: expected the refusal \"${_refusal}\", got (${_result}):\n${_out}")
    endif()
    if(NOT _out MATCHES "fixture_db may include only from db/, platform/")
      string(APPEND _failed "\n${_file}: the refusal does not say what the layer may include:\n${_out}")
    endif()
  endif()
endforeach()

if(_failed)
  message(FATAL_ERROR "${_failed}")
endif()
