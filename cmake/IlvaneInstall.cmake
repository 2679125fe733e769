# Installed as a desktop expects a game (`cmake --install <build> [--prefix <folder>]`): the program in bin (or
# wherever CMAKE_INSTALL_BINDIR says, e.g. games), its data in share/ilvane-cafe, a desktop entry in
# share/applications and its icon in share/icons/hicolor. The program finds the data folder relative to its own,
# so any prefix works; run from the build folder it reads the data beside it, as before.
include(GNUInstallDirs)

set(ilvane_data_dir ${CMAKE_INSTALL_DATADIR}/ilvane-cafe)
file(RELATIVE_PATH ilvane_installed_data ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ilvane-cafe)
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
# The entry starts the program by its installed path, which is known only once the install's prefix is.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(ilvane_exec "${CMAKE_INSTALL_BINDIR}/ilvane-cafe")
else()
    set(ilvane_exec "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ilvane-cafe")
endif()
install(CODE "
    set(ILVANE_EXEC \"${ilvane_exec}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/content/desktop/ilvane-cafe.desktop.in\"
                   \"${ilvane_desktop_dir}/applications/ilvane-cafe.desktop\" @ONLY)
")
install(FILES ${ilvane_desktop_dir}/applications/ilvane-cafe.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
