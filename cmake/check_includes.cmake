# Run at build time (cmake -P) for one library or program: fails when one of
# its files includes a header from a folder of this repository that its layer
# may not use. Reads LIST_FILE, written when the build is configured:
#   SOURCE_ROOT  the repository's folder
#   OWNER        the name used in the messages
#   FILES        the files to read
#   FOLDERS      every top folder of the repository
#   ALLOWED      the folders these files may include from
#   STAMP        the file touched when everything passes
cmake_minimum_required(VERSION 3.25)
include(${LIST_FILE})

set(_refused "")
foreach(_file IN LISTS FILES)
  file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(_dir ${_file} DIRECTORY)
  foreach(_line IN LISTS _lines)
    if(NOT _line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(_included ${CMAKE_MATCH_1})
    # A name that exists beside the file is that file (a quoted include looks
    # there first, and "../transfer/x.h" must not slip through); otherwise
    # it is found from the repository's folder.
    get_filename_component(_beside ${_included} ABSOLUTE BASE_DIR ${_dir})
    if(EXISTS ${_beside})
      file(RELATIVE_PATH _path ${SOURCE_ROOT} ${_beside})
    else()
      set(_path ${_included})
    endif()
    if(NOT _path MATCHES "^([^/]+)/")
      continue()
    endif()
    set(_folder ${CMAKE_MATCH_1})
    if(_folder IN_LIST FOLDERS AND NOT _folder IN_LIST ALLOWED)
      file(RELATIVE_PATH _name ${SOURCE_ROOT} ${_file})
      string(APPEND _refused "\n  ${_name} includes ${_included}")
    endif()
  endforeach()
endforeach()

if(_refused)
  list(JOIN ALLOWED "/, " _allowed)
  message(FATAL_ERROR "${OWNER} may include only from ${_allowed}/:${_refused}")
endif()
file(TOUCH ${STAMP})
