# Installing: `cmake --install <build> --prefix <prefix>` and the Debian package
# (`cpack -G DEB` in the build folder) lay out one installation:
#
#   <prefix>/bin/qxreg, qxdb, qxstatus          the admin tools, on the PATH
#   <prefix>/<QXD_INSTALL_SUITEDIR>/            the suite folder
#   <prefix>/<QXD_INSTALL_SUITEDIR>/sys/        the tool: qxd and its qxd-program.so, qxd-download,
#                                               unlha32.so, Wait.avi, Filecopy.avi
#   <prefix>/lib/systemd/user/                  the download command's service and timer
#
#   <prefix>/lib/systemd/user/qxd-maintenance@.service, .timer
#                                               the scheduled maintenance as a user timer
#
# The tool finds everything of its own beside itself (AppDir) and the suite
# folder as the folder above; QXSYS.MDB, QXSYS.MDW, QX.ini and QXsecret.ini are
# made there by the administrator (see the README).
include(GNUInstallDirs)

set(QXD_INSTALL_SUITEDIR "lib/tallyra" CACHE STRING "Suite folder, relative to the install prefix")
set(QXD_INSTALL_GROUP "tallyra" CACHE STRING "Group of the installation's users (set by the package)")
set(QXD_TOOL_DIR "${QXD_INSTALL_SUITEDIR}/sys")

set(qxd_exe_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(qxd_data_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The suite folder and the tool's folder: the installation's group creates the
# databases (the installed list lies in the suite folder), lock files and
# settings files there (setgid, so new files keep the group); others have no
# rights. Both are sticky (3770): a member may replace or remove only the files
# it made, never the root-owned qxd, qxd-program.so and unlha32.so that the other
# members run, nor the tool's folder itself.
foreach(folder ${QXD_INSTALL_SUITEDIR} ${QXD_TOOL_DIR})
  install(DIRECTORY DESTINATION ${folder}
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE GROUP_EXECUTE SETGID)
  # install() knows no sticky bit; the folder gets it in place (also in the package's staging folder).
  install(CODE "execute_process(COMMAND chmod 3770 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")")
endforeach()

foreach(tool qxreg qxdb qxstatus)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} PERMISSIONS ${qxd_exe_mode})
  endif()
endforeach()

if(TARGET qxd)
  install(TARGETS qxd RUNTIME DESTINATION ${QXD_TOOL_DIR} PERMISSIONS ${qxd_exe_mode})
  install(TARGETS qxd-program LIBRARY DESTINATION ${QXD_TOOL_DIR} PERMISSIONS ${qxd_data_mode})
endif()
if(TARGET qxd-download)
  install(TARGETS qxd-download RUNTIME DESTINATION ${QXD_TOOL_DIR} PERMISSIONS ${qxd_exe_mode})
  # The service names the command in the tool's folder of the prefix installed to, which is known
  # only when installing (cmake --install --prefix, or the package's /usr).
  install(CODE "
    set(QXD_TOOL_PATH \"\${CMAKE_INSTALL_PREFIX}/${QXD_TOOL_DIR}\")
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/qxd-download.service\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/dist/systemd/qxd-download.service.in\" \"\${unit}\" @ONLY)
    file(CHMOD \"\${unit}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
  install(FILES ${PROJECT_SOURCE_DIR}/dist/systemd/qxd-download.timer DESTINATION lib/systemd/user
          PERMISSIONS ${qxd_data_mode})
endif()
if(TARGET unlha32)
  install(TARGETS unlha32 LIBRARY DESTINATION ${QXD_TOOL_DIR} PERMISSIONS ${qxd_data_mode})
endif()
if(TARGET qxd_clips)
  install(FILES ${QXD_RUNTIME_DIR}/Wait.avi ${QXD_RUNTIME_DIR}/Filecopy.avi
          DESTINATION ${QXD_TOOL_DIR} PERMISSIONS ${qxd_data_mode})
endif()

# The user units of the scheduled maintenance. The service names the tool by
# its installed path, which is known only when installing (`--prefix`).
set(qxd_unit_dir "lib/systemd/user")
install(CODE "
  set(QXD_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${QXD_TOOL_DIR}/qxd\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${qxd_unit_dir}/qxd-maintenance@.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/systemd/qxd-maintenance@.service.in\" \"\${unit}\" @ONLY)
  file(CHMOD \"\${unit}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")
install(FILES ${PROJECT_SOURCE_DIR}/dist/systemd/qxd-maintenance@.timer DESTINATION ${qxd_unit_dir}
        PERMISSIONS ${qxd_data_mode})

# --- Debian package -----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qxd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QXD maintainers <qxd@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Maintenance tool of the Tallyra cost-estimation suite")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is loaded at run time (dlopen), so the shared-library scan does not see it;
# xvfb: a scheduled run on a machine without a display makes its own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libcurl4, xvfb")
# The maintainer scripts get the modes Debian's policy asks for.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The group is made and given both folders when the package is set up.
set(qxd_suite_path "${CPACK_PACKAGING_INSTALL_PREFIX}/${QXD_INSTALL_SUITEDIR}")
set(qxd_tool_path "${CPACK_PACKAGING_INSTALL_PREFIX}/${QXD_TOOL_DIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/postinst.in ${CMAKE_BINARY_DIR}/debian/postinst @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/postrm.in ${CMAKE_BINARY_DIR}/debian/postrm @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst ${CMAKE_BINARY_DIR}/debian/postrm)

include(${PROJECT_SOURCE_DIR}/cmake/qxd_package.cmake)
include(CPack)
