# The Windows package: `cpack` in a Windows build makes
# carrelo-<version>-windows-x86.zip (x64 for the 64-bit build), one folder
# holding the programs side by side and LEIA-ME.txt. The programs' own
# install rules put them there (CMAKE_INSTALL_BINDIR is "." on Windows).

# Read in Notepad on the users' Windows: CR LF and a UTF-8 byte order mark,
# from the plain UTF-8 text kept in the repository.
file(READ ${PROJECT_SOURCE_DIR}/docs/LEIA-ME.txt _text)
string(ASCII 239 187 191 _bom)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/LEIA-ME.txt CONTENT "${_bom}${_text}"
     @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/package/LEIA-ME.txt DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_architecture x86)
else()
  set(_architecture x64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME carrelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME carrelo-${PROJECT_VERSION}-windows-${_architecture})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
