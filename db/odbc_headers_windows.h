#pragma once
// The ODBC C headers on Windows, where they take their types from windows.h
// (through db/odbc_headers.h only).
#include <windows.h>

#include <sql.h>
#include <sqlext.h>
