# Install-time step of the documentation that Debian wants compressed: the manual
# page and the changelog, each gzip -9n (no name, no time stamp, so the same
# sources give the same bytes), and the copyright file as it is.
# Set before this script runs: TALY_SOURCE_DIR, TALY_MANDIR, TALY_DOCDIR,
# TALY_STAGING_DIR (a build directory for the compressed files), TALY_MAINTAINER
# (the changelog's signer) and TALY_GZIP (the gzip program).
configure_file(${TALY_SOURCE_DIR}/dist/debian/changelog.in ${TALY_STAGING_DIR}/changelog @ONLY)
foreach(pair "doc/taly.1|taly.1.gz" "changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  if(source STREQUAL "changelog")
    set(source ${TALY_STAGING_DIR}/changelog)
  else()
    set(source ${TALY_SOURCE_DIR}/${source})
  endif()
  execute_process(COMMAND ${TALY_GZIP} -9n -c ${source} OUTPUT_FILE ${TALY_STAGING_DIR}/${target}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endforeach()
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL ${TALY_STAGING_DIR}/taly.1.gz DESTINATION ${CMAKE_INSTALL_PREFIX}/${TALY_MANDIR}/man1
     FILE_PERMISSIONS ${readable})
file(INSTALL ${TALY_STAGING_DIR}/changelog.gz ${TALY_SOURCE_DIR}/dist/debian/copyright
     DESTINATION ${CMAKE_INSTALL_PREFIX}/${TALY_DOCDIR} FILE_PERMISSIONS ${readable})
