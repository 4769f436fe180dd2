# Cross-builds Carrelo for 32-bit Windows, the users' build, with Debian's
# MinGW-w64 compilers:
#   cmake -S . -B build-windows-x86 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Microsoft's Access ODBC driver (Jet 4.0) loads only into a 32-bit process,
# and the product's Firebird client is 32-bit.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# The whole 4 GB of address space on a 64-bit Windows, not 2 GB: the source
# query holds a whole table in memory.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")

# Its test programs run under the 32-bit Wine of ../shared/wine32 (this
# machine runs no 32-bit code itself): scripts/wine32-stage sets it up and
# runs the tests that only 32 bits can show.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine32-run)
