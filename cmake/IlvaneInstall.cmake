# Installed as a desktop expects a game (`cmake --install <build> [--prefix <folder>]`): the program in bin (or
# wherever CMAKE_INSTALL_BINDIR says, e.g. games), its data in share/ilvane-cafe, a desktop entry in
# share/applications and its icon in share/icons/hicolor. The program finds the data folder relative to its own,
# so any prefix works; run from the build folder it reads the data beside it, as before.
include(GNUInstallDirs)

set(ilvane_data_dir ${CMAKE_INSTALL_DATADIR}/ilvane-cafe)
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
    # Installed there whatever the prefix given at install time: the program looks there.
    set(ilvane_installed_data "${CMAKE_INSTALL_DATADIR}/ilvane-cafe")
else()
    file(RELATIVE_PATH ilvane_installed_data ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ilvane-cafe)
endif()
target_compile_definitions(ilvane-cafe PRIVATE ILVANE_INSTALLED_DATA="${ilvane_installed_data}")

# The icon, drawn by the art generator at the sizes desktops ask for.
set(ilvane_desktop_dir ${CMAKE_BINARY_DIR}/desktop)
set(ilvane_icon_sizes 48 64 128 256)
set(ilvane_icons)
foreach(size IN LISTS ilvane_icon_sizes)
    list(APPEND ilvane_icons ${ilvane_desktop_dir}/icons/hicolor/${size}x${size}/apps/ilvane-cafe.png)
endforeach()
add_custom_command(OUTPUT ${ilvane_desktop_dir}/icons.list
    COMMAND ilvane-art ${PROJECT_SOURCE_DIR}/content/desktop/icon.xml ${ilvane_desktop_dir}
            ${ilvane_desktop_dir}/icons.list
    DEPENDS ilvane-art ${PROJECT_SOURCE_DIR}/content/desktop/icon.xml
    BYPRODUCTS ${ilvane_icons}
    COMMENT "Content: the desktop icon"
    VERBATIM)
add_custom_target(ilvane-desktop-icon ALL DEPENDS ${ilvane_desktop_dir}/icons.list)

install(TARGETS ilvane-cafe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/data.pak DESTINATION ${ilvane_data_dir})
install(DIRECTORY ${ilvane_desktop_dir}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The entry starts the program by its installed path, which is known only once the install's prefix is; it is written
# straight into its destination, so that an install from a build folder it cannot write works. The path is quoted as
# the Desktop Entry specification says (a prefix may hold a space): in double quotes, with '"', '`', '$' and '\'
# escaped by a backslash, every backslash then doubled for the file's string escapes, and '%' doubled.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(ilvane_exec "${CMAKE_INSTALL_BINDIR}/ilvane-cafe")
else()
    set(ilvane_exec "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ilvane-cafe")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
    set(ilvane_applications_dir "${CMAKE_INSTALL_DATADIR}/applications")
else()
    set(ilvane_applications_dir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications")
endif()
install(CODE "
    set(ILVANE_EXEC \"${ilvane_exec}\")
    set(ilvane_entry_dir \"\$ENV{DESTDIR}${ilvane_applications_dir}\")
    set(ilvane_template \"${PROJECT_SOURCE_DIR}/content/desktop/ilvane-cafe.desktop.in\")
")
install(CODE [[
    foreach(special "\\" "\"" "`" "$")
        string(REPLACE "${special}" "\\${special}" ILVANE_EXEC "${ILVANE_EXEC}")
    endforeach()
    string(REPLACE "\\" "\\\\" ILVANE_EXEC "\"${ILVANE_EXEC}\"")
    string(REPLACE "%" "%%" ILVANE_EXEC "${ILVANE_EXEC}")
    file(READ "${ilvane_template}" ilvane_entry)
    string(CONFIGURE "${ilvane_entry}" ilvane_entry @ONLY)
    message(STATUS "Installing: ${ilvane_entry_dir}/ilvane-cafe.desktop")
    file(MAKE_DIRECTORY "${ilvane_entry_dir}")
    file(WRITE "${ilvane_entry_dir}/ilvane-cafe.desktop" "${ilvane_entry}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${ilvane_entry_dir}/ilvane-cafe.desktop")
]])
# CMake itself records what it installed in install_manifest.txt in the build folder: made here, at configure time, so
# that an installer who may write that one file, but not the folder, can install.
if(NOT EXISTS "${CMAKE_BINARY_DIR}/install_manifest.txt")
    file(TOUCH "${CMAKE_BINARY_DIR}/install_manifest.txt")
endif()
