# Runs the include check of the build on small folders of fixtures, as a db
# layer that may include db/, platform/ and common/, and as the common layer,
# which may include only itself: what each must refuse, what it must let
# through. Called with CHECK (the script), FIXTURES and WORK.
cmake_minimum_required(VERSION 3.25)

set(_cases
  # layer  | may include        | file                         | refusal expected in the output ("" = passes)
  "db      | db,platform,common | db/stays_down.cpp            |"
  "db      | db,platform,common | db/reaches_up.h              | db/reaches_up.h includes transfer/engine.h"
  "db      | db,platform,common | db/reaches_up_relative.cpp   | db/reaches_up_relative.cpp includes ../transfer/engine.h"
  "common  | common             | common/dates.cpp             |"
  "common  | common             | common/asks_the_system.cpp   | common/asks_the_system.cpp includes platform/os.h")

set(_failed "")
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _case "${_case}")
  set(_fields "")
  foreach(_field IN LISTS _case)
    string(STRIP "${_field}" _field)
    list(APPEND _fields "${_field}")
  endforeach()
  list(GET _fields 0 _layer)
  list(GET _fields 1 _allowed)
  string(REPLACE "," ";" _allowed "${_allowed}")
  list(GET _fields 2 _file)
  set(_refusal "")
  list(LENGTH _fields _length)
  if(_length GREATER 3)
    list(GET _fields 3 _refusal)
  endif()
  string(MAKE_C_IDENTIFIER ${_file} _name)
  set(_stamp ${WORK}/${_name}.checked)
  file(REMOVE ${_stamp})
  file(WRITE ${WORK}/${_name}.cmake
"set(SOURCE_ROOT [==[${FIXTURES}]==])
set(OWNER fixture_${_layer})
set(FILES [==[${FIXTURES}/${_file}]==])
set(FOLDERS common platform db transfer)
set(ALLOWED [==[${_allowed}]==])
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
    list(JOIN _allowed "/, " _may)
    string(FIND "${_out}" "fixture_${_layer} may include only from ${_may}/:" _said)
    if(_said EQUAL -1)
      string(APPEND _failed "\n${_file}: the refusal does not say what the layer may include:\n${_out}")
    endif()
  endif()
endforeach()

if(_failed)
  message(FATAL_ERROR "${_failed}")
endif()
