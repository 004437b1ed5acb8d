# Install rules of the host program: the program, its manual page, the README,
# the sample control file, and the systemd units of a nightly run with their
# settings file. The sample goes to the documentation directory as taly.ctl-dist,
# so no install can ever replace a control file a sysop keeps; an existing
# settings file is kept as well.
# The checks of the installed layout and of the manual page, and the Debian
# package, hang off this file too.
include(GNUInstallDirs)

if(NOT WIN32)
  install(TARGETS taly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/taly.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/bbs/taly.ctl DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME taly.ctl-dist)
  install(CODE "set(TALY_DIST_DIR \"${PROJECT_SOURCE_DIR}/dist\")
set(TALY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(TALY_STAGING_DIR \"${CMAKE_BINARY_DIR}/systemd-units\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_systemd_units.cmake)

  if(TALY_BUILD_TESTS)
    find_program(TALY_GROFF groff)
    add_test(NAME man_page_renders_without_warnings
      COMMAND ${CMAKE_COMMAND} -DGROFF=${TALY_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/doc/taly.1
              -P ${PROJECT_SOURCE_DIR}/cmake/check_man_page.cmake)
    add_test(NAME install_puts_every_file_in_place
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
              -DWORK_DIR=${CMAKE_BINARY_DIR}/install-check -DBINDIR=${CMAKE_INSTALL_BINDIR}
              -DMANDIR=${CMAKE_INSTALL_MANDIR} -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
              -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)
  endif()

  include(${PROJECT_SOURCE_DIR}/cmake/packaging.cmake)
endif()
