# Cross-build for macOS with zig's C and C++ toolchain (tools/zig, which
# tools/cross-build-macos installs): cmake -S . -B build-macos-aarch64 --toolchain
# cmake/zig-macos.cmake -DPELMO_ZIG_ARCH=aarch64 (or x86_64). The programs cannot run
# here. PELMO_CROSS_PREFIX may name a folder of libraries built the same way, such as
# GoogleTest.
set(CMAKE_SYSTEM_NAME Darwin)
if(NOT PELMO_ZIG_ARCH MATCHES "^(x86_64|aarch64)$")
  message(FATAL_ERROR "name the processor with -DPELMO_ZIG_ARCH=x86_64 or aarch64")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${PELMO_ZIG_ARCH})
get_filename_component(pelmo_zig_tools ${CMAKE_CURRENT_LIST_DIR}/../tools/zig ABSOLUTE)
set(CMAKE_C_COMPILER ${pelmo_zig_tools}/zig-cc)
set(CMAKE_CXX_COMPILER ${pelmo_zig_tools}/zig-c++)
set(CMAKE_AR ${pelmo_zig_tools}/zig-ar CACHE FILEPATH "zig's archiver")
set(CMAKE_RANLIB ${pelmo_zig_tools}/zig-ranlib CACHE FILEPATH "zig's ranlib")
# zig brings the system's headers and libraries for the target; no SDK is looked for.
set(CMAKE_C_FLAGS_INIT "-target ${PELMO_ZIG_ARCH}-macos")
set(CMAKE_CXX_FLAGS_INIT "-target ${PELMO_ZIG_ARCH}-macos")
set(CMAKE_OSX_SYSROOT "" CACHE PATH "none: zig brings the system's files")
set(CMAKE_OSX_ARCHITECTURES "" CACHE STRING "none: the target is zig's")
set(CMAKE_FIND_ROOT_PATH ${PELMO_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Passed on to the compiler checks that try_compile makes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELMO_ZIG_ARCH PELMO_CROSS_PREFIX)
