# The Windows install tree and its NSIS installer. Included from
# packaging/CMakeLists.txt in a Windows build.
#   cmake --build <dir> --target vk_windows_installer
# leaves <dir>/VelmKronvex-M-<version>-win64.exe.

install(TARGETS velmkronvex velmkronvex-mfg-password velmkronvex-monitor RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/ui/extra/help/velmkronvex.html DESTINATION .)

if(NOT VK_QT_KIT_DIR)
    message(STATUS "The Windows installer is made by a cross-build with the Qt kit (cmake/VkQtKit.cmake)")
    return()
endif()

# The DLLs the programs load, from their imports; the Qt plugins no import names:
# the Windows platform, the Windows styles, and JPEG for the map picture.
find_program(VK_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
set(vk_runtime_programs velmkronvex.exe velmkronvex-mfg-password.exe velmkronvex-monitor.exe)
set(vk_plugins platforms/qwindows.dll styles/*.dll imageformats/qjpeg.dll)
install(CODE "
    set(VK_PROGRAMS \"${vk_runtime_programs}\")
    set(VK_QT_PLUGINS \"${vk_plugins}\")
    set(VK_QT_PLUGIN_DIR \"${VK_QT_KIT_DIR}/plugins\")
    set(VK_DLL_DIRS \"${VK_QT_KIT_DIR}/bin;${VK_MINGW_RUNTIME_DIRS}\")
    set(VK_OBJDUMP \"${VK_OBJDUMP}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/VkWindowsRuntime.cmake\")
")

find_program(VK_MAKENSIS makensis)
set(VK_PRODUCT ${VK_PROGRAM_TITLE})
set(VK_INSTALLER_FILE ${CMAKE_BINARY_DIR}/${VK_PRODUCT}-${PROJECT_VERSION}-win64.exe)
set(vk_installer_dir ${CMAKE_BINARY_DIR}/installer)
set(VK_STAGING_DIR ${vk_installer_dir}/root)
set(VK_INSTALL_LIST ${vk_installer_dir}/install-files.nsh)
set(VK_UNINSTALL_LIST ${vk_installer_dir}/uninstall-files.nsh)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmkronvex.nsi.in ${vk_installer_dir}/velmkronvex.nsi @ONLY)
if(VK_MAKENSIS)
    set(vk_makensis ${VK_MAKENSIS} -V2 ${vk_installer_dir}/velmkronvex.nsi)
else()
    set(vk_makensis ${CMAKE_COMMAND} -E echo "makensis not found: install NSIS (Debian package nsis)")
    list(APPEND vk_makensis COMMAND ${CMAKE_COMMAND} -E false)
endif()
add_custom_target(vk_windows_installer
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VK_STAGING_DIR}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${VK_STAGING_DIR} --strip
    COMMAND ${CMAKE_COMMAND} -DSTAGING=${VK_STAGING_DIR} -DINSTALL_LIST=${VK_INSTALL_LIST}
        -DUNINSTALL_LIST=${VK_UNINSTALL_LIST} -P ${PROJECT_SOURCE_DIR}/cmake/VkInstallerLists.cmake
    COMMAND ${vk_makensis}
    DEPENDS velmkronvex velmkronvex-mfg-password velmkronvex-monitor
    BYPRODUCTS ${VK_INSTALLER_FILE}
    COMMENT "Making the Windows installer ${VK_INSTALLER_FILE}"
    VERBATIM)
