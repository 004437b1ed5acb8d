# The Debian package of the host program, made with `cpack -G DEB` in a build
# directory; it holds exactly what the install rules install, under /usr, and
# /etc/default/taly as a conffile. Its maintainer scripts talk to systemd as
# debhelper's do (deb-systemd-helper and deb-systemd-invoke, where they exist):
# the timer is never enabled by the package, keeps what the sysop chose across
# upgrades, and its links go on purge. The maintainer is TALY_PACKAGE_MAINTAINER
# (install.cmake); `lintian --pedantic` finds nothing to say (scripts/check-deb.sh).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download counter for the FILES.BBS lists of a BBS")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "TALY reads the logs of a Maximus 3.x BBS and of its mailer, works out which\n"
    "files were sent and how often, and raises the bracketed download counter in\n"
    "front of each file's entry in its area's FILES.BBS list. It keeps a binary\n"
    "statistics file of running totals and writes a Top Files report for the BBS\n"
    "and as plain text and an HTML page. It runs unattended from cron or from\n"
    "its systemd timer (installed disabled), reads the BBS's DOS paths through a\n"
    "drive map or a Wine prefix, and replaces every list whole, so an\n"
    "interrupted run never leaves half a list.")
set(CPACK_PACKAGE_CONTACT "${TALY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian's dh_strip does it (install.cmake): no symbols, no
# .comment and .note sections.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/conffiles
    ${PROJECT_SOURCE_DIR}/dist/debian/postinst ${PROJECT_SOURCE_DIR}/dist/debian/prerm
    ${PROJECT_SOURCE_DIR}/dist/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
