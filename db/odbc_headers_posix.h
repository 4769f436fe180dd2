#pragma once
// The ODBC C headers on the other systems (through db/odbc_headers.h only).
#include <sql.h>
#include <sqlext.h>
