# Cross-builds the game for macOS 11 and later from Linux, with Zig's clang
# (zig-c++ beside this file) against macOS 11's libSystem and ncurses 5.7's
# terminfo (ncurses-5.7/: the interface and link stub of macOS's system
# curses). PADDLEBALL_MACOS_ARCH is x86_64 (the default) or arm64:
#   cmake -S . -B build-macos-arm64 -DCMAKE_TOOLCHAIN_FILE=cross/macos/toolchain.cmake \
#         -DPADDLEBALL_MACOS_ARCH=arm64
# A call that macOS 11 lacks, or ncurses 5.7, fails the build: the headers
# mark what came later (an error here), and the link stubs lack it.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_VERSION 20.1.0)  # Darwin 20: macOS 11
if(NOT PADDLEBALL_MACOS_ARCH)
  set(PADDLEBALL_MACOS_ARCH x86_64)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PADDLEBALL_MACOS_ARCH)
set(CMAKE_SYSTEM_PROCESSOR ${PADDLEBALL_MACOS_ARCH})
if(PADDLEBALL_MACOS_ARCH STREQUAL "arm64")
  set(zig_arch aarch64)
else()
  set(zig_arch ${PADDLEBALL_MACOS_ARCH})
endif()

set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig-c++)
# Its archiver too: a machine with LLVM would give CMake llvm-ar, one without
# GNU ar, whose archives Zig's linker refuses.
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/zig-ar CACHE FILEPATH "the archiver")
set(CMAKE_RANLIB ${CMAKE_CURRENT_LIST_DIR}/zig-ranlib CACHE FILEPATH "the archive indexer")
set(CMAKE_CXX_FLAGS_INIT
    "-target ${zig_arch}-macos.11.0-none -Werror=unguarded-availability -Werror=unguarded-availability-new")

# Only the stand-in of the system's curses is found, never this machine's.
set(CMAKE_FIND_ROOT_PATH ${CMAKE_CURRENT_LIST_DIR}/ncurses-5.7)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CURSES_INCLUDE_PATH ${CMAKE_CURRENT_LIST_DIR}/ncurses-5.7 CACHE PATH "curses' headers")
set(CURSES_NCURSES_LIBRARY ${CMAKE_CURRENT_LIST_DIR}/ncurses-5.7/libncurses.tbd
    CACHE FILEPATH "curses")
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)  # this machine's tinfo otherwise
