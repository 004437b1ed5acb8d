# Install rules of the host program: the program, its manual page, the README,
# the changelog and copyright file, the sample control file, and the systemd
# units of a nightly run with their generator and settings file. The sample goes to the documentation directory as taly.ctl-dist,
# so no install can ever replace a control file a sysop keeps; an existing
# settings file is kept as well.
# The checks of the installed layout and of the manual page, and the Debian
# package, hang off this file too.
include(GNUInstallDirs)

# The maintainer of the Debian package, also the signer of its changelog: by
# default the builder's own DEBFULLNAME and DEBEMAIL, as Debian's tools take them.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(taly_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(taly_default_maintainer "TALY developers <taly-developers@users.noreply.invalid>")
endif()
set(TALY_PACKAGE_MAINTAINER "${taly_default_maintainer}"
    CACHE STRING "Maintainer field of the Debian package and signer of its changelog")
# A build directory made before kept a made-up host that Debian refuses.
if(TALY_PACKAGE_MAINTAINER STREQUAL "TALY maintainers <taly@localhost>")
  set_property(CACHE TALY_PACKAGE_MAINTAINER PROPERTY VALUE "${taly_default_maintainer}")
endif()

if(NOT WIN32)
  install(TARGETS taly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cpack, cmake --install --strip) strips as dh_strip does:
  # besides the symbols, the .comment and .note sections go.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/taly\")
endif()")
  # The manual page and the changelog go in gzip -9n, beside the copyright file.
  find_program(TALY_GZIP gzip REQUIRED)
  install(CODE "set(TALY_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
set(TALY_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
set(TALY_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
set(TALY_STAGING_DIR \"${CMAKE_BINARY_DIR}/compressed-docs\")
set(TALY_MAINTAINER \"${TALY_PACKAGE_MAINTAINER}\")
set(TALY_VERSION \"${PROJECT_VERSION}\")
set(TALY_GZIP \"${TALY_GZIP}\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_docs.cmake)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME taly)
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
