# Installs a build tree with a scratch DESTDIR and prefix and checks the result:
# every file in its place, nothing else installed, the installed program runs, the
# systemd service names the installed program and settings, and control files and
# settings a sysop already keeps there come through untouched.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DBINDIR=bin
#         -DMANDIR=share/man -DDOCDIR=share/doc/taly -P check_install.cmake
cmake_minimum_required(VERSION 3.20)

set(prefix /opt/taly-install-check)
set(destdir ${WORK_DIR}/root)
set(installed ${destdir}${prefix})
set(sysop_text "CounterStyle 1\nCounterLength 4\n; the sysop's own\n")
set(sysop_files ${BINDIR}/TALY.CTL ${BINDIR}/taly.ctl ${DOCDIR}/taly.ctl ${DOCDIR}/TALY.CTL)

function(fail what)
  message(FATAL_ERROR "install check: ${what}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
foreach(name IN LISTS sysop_files)
  file(WRITE ${installed}/${name} "${sysop_text}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${destdir}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed:\n${output}")
endif()

# What must be there, and the source it must equal (empty: not compared).
set(expected ${BINDIR}/taly "" ${MANDIR}/man1/taly.1.gz "" ${DOCDIR}/changelog.gz ""
    ${DOCDIR}/copyright ${SOURCE_DIR}/dist/debian/copyright
    share/lintian/overrides/taly ${SOURCE_DIR}/dist/debian/lintian-overrides
    lib/systemd/system-generators/taly-generator "")
if(EXISTS ${SOURCE_DIR}/README.md)
  list(APPEND expected ${DOCDIR}/README.md ${SOURCE_DIR}/README.md)
endif()
list(APPEND expected lib/systemd/system/taly.service "" lib/systemd/system/taly.timer
     ${SOURCE_DIR}/dist/systemd/taly.timer etc/default/taly ${SOURCE_DIR}/dist/default/taly)
if(EXISTS ${SOURCE_DIR}/examples/bbs/taly.ctl)
  list(APPEND expected ${DOCDIR}/taly.ctl-dist ${SOURCE_DIR}/examples/bbs/taly.ctl)
endif()

set(allowed ${sysop_files})
list(LENGTH expected count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET expected ${i} name)
  list(GET expected ${j} source)
  list(APPEND allowed ${name})
  if(NOT EXISTS ${installed}/${name})
    fail("${prefix}/${name} was not installed")
  endif()
  if(NOT source STREQUAL "")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${source} ${installed}/${name}
                    RESULT_VARIABLE differs)
    if(differs)
      fail("${prefix}/${name} differs from ${source}")
    endif()
  endif()
endforeach()

foreach(name IN LISTS sysop_files)
  file(READ ${installed}/${name} now)
  if(NOT now STREQUAL sysop_text)
    fail("the install replaced the sysop's ${prefix}/${name}")
  endif()
endforeach()

file(GLOB_RECURSE everything LIST_DIRECTORIES false RELATIVE ${destdir} ${destdir}/*)
foreach(path IN LISTS everything)
  string(REGEX REPLACE "^${prefix}/" "" name "/${path}")
  if(NOT name IN_LIST allowed)
    fail("/${path} was installed, but nothing should be there")
  endif()
endforeach()

file(READ ${installed}/lib/systemd/system/taly.service service)
foreach(line "EnvironmentFile=${prefix}/etc/default/taly" "/s || exit; exit \"\$\$counted\"' ${prefix}/${BINDIR}/taly")
  string(FIND "${service}" "${line}\n" at)
  if(at EQUAL -1)
    fail("the installed taly.service lacks the line ${line}")
  endif()
endforeach()

# A second install over settings the sysop has edited keeps them.
file(WRITE ${installed}/etc/default/taly "${sysop_text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${destdir}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(READ ${installed}/etc/default/taly now)
if(NOT result EQUAL 0 OR NOT now STREQUAL sysop_text)
  fail("a second install replaced the sysop's ${prefix}/etc/default/taly (exit ${result}):\n${output}")
endif()

# The manual page is the source's, compressed.
execute_process(COMMAND gzip -dc ${installed}/${MANDIR}/man1/taly.1.gz OUTPUT_VARIABLE page RESULT_VARIABLE result)
file(READ ${SOURCE_DIR}/doc/taly.1 source_page)
if(NOT result EQUAL 0 OR NOT page STREQUAL source_page)
  fail("${prefix}/${MANDIR}/man1/taly.1.gz is not the source's doc/taly.1 compressed")
endif()

execute_process(COMMAND ${installed}/${BINDIR}/taly /?
                RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT help MATCHES "Switches:")
  fail("the installed program does not show its help (exit ${result}):\n${help}${errors}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "install check: every file in its place under DESTDIR and ${prefix}")
