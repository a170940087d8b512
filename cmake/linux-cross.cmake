# Cross-build for another Linux processor with Debian's cross compilers, the tests run
# under qemu-user: cmake -S . -B build-aarch64 --toolchain cmake/linux-cross.cmake
# -DPELMO_CROSS=aarch64-linux-gnu (or s390x-linux-gnu, ...). Packages g++-TRIPLE and
# qemu-user. PELMO_CROSS_PREFIX may name a folder of libraries built for that
# processor, such as GoogleTest.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT PELMO_CROSS)
  message(FATAL_ERROR "name the target with -DPELMO_CROSS=TRIPLE, such as aarch64-linux-gnu")
endif()
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${PELMO_CROSS}")
set(CMAKE_C_COMPILER ${PELMO_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${PELMO_CROSS}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${PELMO_CROSS})
set(CMAKE_FIND_ROOT_PATH /usr/${PELMO_CROSS} ${PELMO_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Passed on to the compiler checks that try_compile makes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELMO_CROSS PELMO_CROSS_PREFIX)
