# A cross-build for 64-bit Windows (cmake/mingw-w64-x86_64.cmake): with Qt
# from the kit, the programs load the Qt and MinGW runtime DLLs; without Qt
# the runtime is linked in. Programs of the build run here under Wine through
# wine-run in the build tree, which finds those DLLs.

# The folders of the MinGW runtime DLLs, as the compiler knows them.
set(VK_MINGW_RUNTIME_DIRS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE vk_dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${vk_dll_path}" AND EXISTS "${vk_dll_path}")
        get_filename_component(vk_dll_dir "${vk_dll_path}" DIRECTORY)
        get_filename_component(vk_dll_dir "${vk_dll_dir}" REALPATH)
        list(APPEND VK_MINGW_RUNTIME_DIRS "${vk_dll_dir}")
    elseif(VK_WITH_QT)
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
endforeach()
list(REMOVE_DUPLICATES VK_MINGW_RUNTIME_DIRS)

set(vk_dll_dirs ${VK_MINGW_RUNTIME_DIRS})
if(VK_WITH_QT)
    include(VkQtKit)
    list(PREPEND vk_dll_dirs "${VK_QT_KIT_DIR}/bin")
else()
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()

find_program(VK_WINE wine)
if(VK_WINE)
    # Wine's DLL search path holds DOS paths; the host's root is drive Z:.
    set(vk_wine_path "")
    foreach(dir ${vk_dll_dirs})
        string(REPLACE "/" "\\" dir "${dir}")
        list(APPEND vk_wine_path "Z:${dir}")
    endforeach()
    list(JOIN vk_wine_path ";" vk_wine_path)
    set(VK_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
    file(CONFIGURE OUTPUT "${VK_WINE_RUN}" @ONLY CONTENT [=[#!/bin/sh
# Runs a program of this build under Wine with the DLLs it loads on the search path.
WINEPATH='@vk_wine_path@'${WINEPATH:+;$WINEPATH}
export WINEPATH
# Wine keeps the QT_* variables from Windows programs unless they come as WINEQT_*.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\${$name}\""
done
exec '@VK_WINE@' "$@"
]=])
    file(CHMOD "${VK_WINE_RUN}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${VK_WINE_RUN}")
endif()
