# Hardening of the host build, as Debian builds its packages: fortified libc
# calls (_FORTIFY_SOURCE=2, which needs optimisation, so only in the optimised
# build types), a strong stack protector, and relocations read-only and bound
# at start (-z relro -z now). Not for the Win32 cross build nor the checking
# builds, whose sanitizers take the place of the fortified calls.
if(NOT WIN32 AND NOT TALY_SANITIZE AND NOT TALY_FUZZ)
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
