# Cross-builds the Access driver for 32-bit Linux, the one that Wine's 32-bit
# odbc32.dll reaches through an i386 unixODBC (the 32-bit Windows stage of
# scripts/test), with Debian's i686 cross compilers against an i386 Debian
# root that holds unixODBC, libmdb, ICU and glib:
#   cmake -S . -B build-driver-i386 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake \
#         -DCARRELO_I386_ROOT=/var/tmp/carrelo-wine32/root
#   cmake --build build-driver-i386 --target carrelo_access_odbc
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT CARRELO_I386_ROOT)
  set(CARRELO_I386_ROOT "$ENV{CARRELO_I386_ROOT}")
endif()
if(NOT IS_DIRECTORY "${CARRELO_I386_ROOT}/usr/lib/i386-linux-gnu")
  message(FATAL_ERROR "CARRELO_I386_ROOT must name an i386 Debian root (got '${CARRELO_I386_ROOT}')")
endif()
# Seen again when CMake tries the compilers, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CARRELO_I386_ROOT)
set(ENV{CARRELO_I386_ROOT} "${CARRELO_I386_ROOT}")

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_SYSROOT ${CARRELO_I386_ROOT})

# Headers, libraries and pkg-config files from the root only.
set(CMAKE_FIND_ROOT_PATH ${CARRELO_I386_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CARRELO_I386_ROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${CARRELO_I386_ROOT}/usr/lib/i386-linux-gnu/pkgconfig:${CARRELO_I386_ROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
