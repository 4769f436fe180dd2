#pragma once
// Private to the source adapter: the ODBC C headers, for its .cpp files only,
// included after every other header (on Windows they need windows.h, whose
// macros should reach nothing else). The build names the file of the system
// it builds for (db/CMakeLists.txt): odbc_headers_windows.h or
// odbc_headers_posix.h.
#include CARRELO_ODBC_HEADERS
