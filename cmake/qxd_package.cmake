# The Debian package's own parts, included before CPack: its description and
# dependencies, the copyright and changelog, the manual pages (help2man, from
# each program's --help and --version), the desktop entry with its icon and
# AppStream metadata, the lintian overrides, and the debug-symbol package.
set(qxd_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION
    "QXD takes the maintenance data of the Tallyra suite (standard revisions,
unit-price revisions, differential updates, system updates and region data)
from a CD, a folder or the maker's FTP server into an installation, started
by a user or by the scheduler. The package holds the tool in
/usr/lib/tallyra/sys and the administrator's tools qxreg (settings hives) and
qxdb (the suite's databases; qxdb init sets up an installation).")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/qxd")
# The forms are Japanese: without a Japanese font they show boxes only.
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fonts-ipafont-gothic")
# Qt's own dialogs and buttons in the forms' language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The programs are stripped; their debug information goes to qxd-dbgsym
# (a build with it: Debug or RelWithDebInfo).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/repair_dbgsym.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${qxd_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})

# Compressed as Debian's policy asks (gzip -9, no name or time stamp).
set(qxd_changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${qxd_changelog}
                   COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${qxd_changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
set(qxd_package_outputs ${qxd_changelog})
install(FILES ${qxd_changelog} DESTINATION ${qxd_doc_dir})

find_program(QXD_HELP2MAN help2man)
if(QXD_HELP2MAN)
  set(qxd_man_qxd "the maintenance tool of the Tallyra cost-estimation suite")
  set(qxd_man_qxreg "read and write the settings hives of the Tallyra suite")
  set(qxd_man_qxdb "create, fill and inspect the Tallyra suite's databases; set up an installation")
  set(qxd_man_qxd-download "fetch the Tallyra suite's differential updates without a window")
  set(qxd_man_qxstatus "show the state of a Tallyra installation's maintenance, or explain a data folder")
  foreach(program qxd qxd-download qxreg qxdb qxstatus)
    if(TARGET ${program})
      set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
      # dist/<program>.h2m adds sections of its own (files, see also) where there is one.
      set(include ${PROJECT_SOURCE_DIR}/dist/${program}.h2m)
      set(include_option)
      set(include_file)
      if(EXISTS ${include})
        set(include_option --include=${include})
        set(include_file ${include})
      endif()
      add_custom_command(OUTPUT ${page}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                         COMMAND sh -c "\"$1\" --no-info --locale=C.UTF-8 --section 1 --name \"$2\" $3 \"$4\" | gzip -9n > \"$5\""
                                 sh ${QXD_HELP2MAN} "${qxd_man_${program}}" "${include_option}" $<TARGET_FILE:${program}> ${page}
                         DEPENDS ${program} ${include_file} VERBATIM)
      list(APPEND qxd_package_outputs ${page})
      install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
else()
  message(STATUS "help2man not found: no manual pages (scripts/setup.sh installs it)")
endif()
add_custom_target(qxd_package_files ALL DEPENDS ${qxd_package_outputs})

# The desktop entry starts the tool of the installation it is installed with.
set(qxd_app_id org.example.qxd)
install(CODE "
  set(qxd_exec \"\${CMAKE_INSTALL_PREFIX}/${QXD_TOOL_DIR}/qxd\")
  configure_file(\"${PROJECT_SOURCE_DIR}/dist/${qxd_app_id}.desktop.in\" \"${CMAKE_BINARY_DIR}/dist/${qxd_app_id}.desktop\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/dist/${qxd_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${qxd_app_id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${qxd_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
