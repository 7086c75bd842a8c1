# Writes the two lists the installer script includes: a File command for each
# file of the staging tree, and the Delete and RMDir commands that undo them,
# the deepest folders first, so that uninstalling removes what was installed
# and nothing else.
#   STAGING  the tree `cmake --install` left
#   INSTALL_LIST, UNINSTALL_LIST  the files to write
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGING}" "${STAGING}/*")
list(SORT files)
set(install_text "")
set(uninstall_text "")
set(folders "")
set(current "")
foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    string(REPLACE "/" "\\" windows_file "${file}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    if(NOT folder STREQUAL current)
        set(current "${folder}")
        if(folder)
            string(APPEND install_text "SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
            # Every folder on the way, so that each is removed when empty.
            set(path "${folder}")
            while(path)
                list(APPEND folders "${path}")
                get_filename_component(path "${path}" DIRECTORY)
            endwhile()
        else()
            string(APPEND install_text "SetOutPath \"$INSTDIR\"\n")
        endif()
    endif()
    string(APPEND install_text "File \"${STAGING}/${file}\"\n")
    string(APPEND uninstall_text "Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
string(APPEND install_text "SetOutPath \"$INSTDIR\"\n")
list(REMOVE_DUPLICATES folders)
# The longest paths first: a folder's subfolders go before it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND uninstall_text "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE "${INSTALL_LIST}" "${install_text}")
file(WRITE "${UNINSTALL_LIST}" "${uninstall_text}")
