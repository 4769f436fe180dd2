#pragma once
// Private to the source adapter: the ODBC C headers, for its .cpp files only,
// included after every other header (on Windows they need windows.h, whose
// macros should reach nothing else). The one place in db/ that knows which
// system it is built for.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
