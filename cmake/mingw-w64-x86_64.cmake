# Cross-compiles for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
#   cmake -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH=<Qt 6.4 for Windows, MinGW build> -DQT_HOST_PATH=<Qt 6.4 for this machine>
# Qt's build tools (moc, rcc, qmlcachegen) run from QT_HOST_PATH; its libraries come from CMAKE_PREFIX_PATH.
# The POSIX thread model of the compiler is preferred: std::thread and friends need it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELKARO_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${VELKARO_MINGW_PREFIX}-gcc-posix ${VELKARO_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VELKARO_MINGW_PREFIX}-g++-posix ${VELKARO_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELKARO_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${VELKARO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages are looked up in the given prefixes too, which lie outside the compiler's own root.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
