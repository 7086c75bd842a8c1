# The Qt for a Windows cross-build: a kit of Qt built as MinGW-w64 DLLs,
# packed as a .tar.xz. It is unpacked into the build tree (never into the
# sources) and searched for packages; moc, rcc and uic come from the host's Qt
# of the same version. Nothing is downloaded: a missing kit stops the
# configuration with a message that says where it was looked for.
set(VK_QT_KIT "${PROJECT_SOURCE_DIR}/../shared/kits/qt-6.4.2-mingw-w64.tar.xz"
    CACHE FILEPATH "The Qt kit (.tar.xz) for the Windows cross-build")

get_filename_component(vk_kit_file "${VK_QT_KIT}" ABSOLUTE)
if(NOT EXISTS "${vk_kit_file}")
    message(FATAL_ERROR "The Qt kit for the Windows build is missing: ${vk_kit_file}\n"
        "Give its place with -DVK_QT_KIT=FILE (a qt-<version>-mingw-w64.tar.xz), "
        "or build without Qt with -DVK_WITH_QT=OFF.")
endif()

# The kit's top folder is the archive's name without .tar.xz.
get_filename_component(vk_kit_name "${vk_kit_file}" NAME)
string(REGEX REPLACE "\\.tar\\.xz$" "" vk_kit_name "${vk_kit_name}")
set(VK_QT_KIT_DIR "${CMAKE_BINARY_DIR}/${vk_kit_name}")

# Unpacked again only when another kit, or a changed one, is given.
file(SIZE "${vk_kit_file}" vk_kit_size)
file(TIMESTAMP "${vk_kit_file}" vk_kit_time "%Y%m%dT%H%M%S" UTC)
set(vk_kit_stamp "${vk_kit_file} ${vk_kit_size} ${vk_kit_time}")
set(vk_stamp_file "${CMAKE_BINARY_DIR}/${vk_kit_name}.unpacked")
set(vk_unpacked_stamp "")
if(EXISTS "${vk_stamp_file}")
    file(READ "${vk_stamp_file}" vk_unpacked_stamp)
endif()
if(NOT vk_unpacked_stamp STREQUAL vk_kit_stamp OR NOT EXISTS "${VK_QT_KIT_DIR}/lib/cmake/Qt6")
    message(STATUS "Unpacking the Qt kit ${vk_kit_file}")
    file(REMOVE_RECURSE "${VK_QT_KIT_DIR}" "${vk_stamp_file}")
    file(ARCHIVE_EXTRACT INPUT "${vk_kit_file}" DESTINATION "${CMAKE_BINARY_DIR}")
    if(NOT EXISTS "${VK_QT_KIT_DIR}/lib/cmake/Qt6")
        message(FATAL_ERROR "${vk_kit_file} holds no ${vk_kit_name}/lib/cmake/Qt6: not a Qt kit")
    endif()
    file(WRITE "${vk_stamp_file}" "${vk_kit_stamp}")
endif()

list(APPEND CMAKE_PREFIX_PATH "${VK_QT_KIT_DIR}")
# With packages searched only below the root path, the kit must be a root.
list(APPEND CMAKE_FIND_ROOT_PATH "${VK_QT_KIT_DIR}")
set(QT_HOST_PATH "/usr" CACHE PATH "The host's Qt, whose tools build for the kit")
set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake"
    CACHE PATH "The host Qt's CMake packages")
