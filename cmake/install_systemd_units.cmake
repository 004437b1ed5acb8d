# Install-time step of the systemd units: taly.service and its generator name the
# installed program and the settings file, so it is made for the prefix of this very install (the
# Debian package's /usr, or any other). The settings file goes where GNUInstallDirs
# puts system configuration: /etc for the prefix /usr, else <prefix>/etc.
# Set before this script runs: TALY_DIST_DIR (the dist/ sources), TALY_BINDIR,
# TALY_STAGING_DIR (a build directory for the made unit).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(sysconf_dir /etc)
else()
  set(sysconf_dir ${CMAKE_INSTALL_PREFIX}/etc)
endif()
set(TALY_PROGRAM ${CMAKE_INSTALL_PREFIX}/${TALY_BINDIR}/taly)
set(TALY_DEFAULTS_FILE ${sysconf_dir}/default/taly)
configure_file(${TALY_DIST_DIR}/systemd/taly.service.in ${TALY_STAGING_DIR}/taly.service @ONLY)
configure_file(${TALY_DIST_DIR}/systemd/taly-generator.in ${TALY_STAGING_DIR}/taly-generator @ONLY)
file(INSTALL ${TALY_STAGING_DIR}/taly.service ${TALY_DIST_DIR}/systemd/taly.timer
     DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/system FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The generator turns the settings file's BBS directory and user into the
# service's drop-in (systemd takes no variables in those settings).
file(INSTALL ${TALY_STAGING_DIR}/taly-generator DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/system-generators
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The settings are the sysop's once installed: an install never replaces them (the
# Debian package keeps them as a conffile instead).
if(EXISTS "$ENV{DESTDIR}${sysconf_dir}/default/taly")
  message(STATUS "Kept: $ENV{DESTDIR}${sysconf_dir}/default/taly")
else()
  file(INSTALL ${TALY_DIST_DIR}/default/taly DESTINATION ${sysconf_dir}/default
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
