# The C headers of the two client libraries, found once for the whole tree and
# given to a target by linking an imported interface target:
#   carrelo::firebird_headers  ibase.h, the Firebird client's
#   carrelo::odbc_headers      sql.h and sqlext.h, ODBC's
# Both libraries are loaded at run time; only their headers are needed to
# build. Their folders come in as system headers, with their own warnings.

if(CMAKE_CROSSCOMPILING)
  # ibase.h is the same on every platform. The cross build takes the build
  # machine's copy on its own, away from that machine's other headers.
  find_file(CARRELO_HOST_IBASE_H ibase.h PATHS /usr/include /usr/include/firebird
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  configure_file(${CARRELO_HOST_IBASE_H} ${CMAKE_BINARY_DIR}/firebird-include/ibase.h COPYONLY)
  set(CARRELO_FIREBIRD_INCLUDE_DIR ${CMAKE_BINARY_DIR}/firebird-include)
else()
  find_path(CARRELO_FIREBIRD_INCLUDE_DIR ibase.h PATH_SUFFIXES firebird REQUIRED)
endif()
find_path(CARRELO_ODBC_INCLUDE_DIR sql.h REQUIRED)

add_library(carrelo::firebird_headers INTERFACE IMPORTED)
set_target_properties(carrelo::firebird_headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CARRELO_FIREBIRD_INCLUDE_DIR})
add_library(carrelo::odbc_headers INTERFACE IMPORTED)
set_target_properties(carrelo::odbc_headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CARRELO_ODBC_INCLUDE_DIR})
