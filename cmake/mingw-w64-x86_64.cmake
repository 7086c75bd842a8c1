# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# which Qt needs). Programs built this way run here under Wine, so CTest runs
# them and gtest_discover_tests lists their tests through it. The Qt kit is
# added to the search roots by the project (cmake/VkQtKit.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(vk_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vk_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vk_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${vk_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${vk_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VK_WINE wine)
if(VK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VK_WINE})
endif()
