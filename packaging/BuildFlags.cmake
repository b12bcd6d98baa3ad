# The distribution's hardening flags, as its own packages are built with them (dpkg-buildflags
# with every hardening feature): fortified C library calls, stack protector, format checks,
# read-only relocations bound at start. Only the hardening part is taken: the build type keeps
# choosing the optimisation and the debug information, and no path of this machine is written
# into the program. Included before the targets, so that the program and the package the
# tests check are built the same way.
option(SEQUORA_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags), when it is there" ON)
find_program(SEQUORA_DPKG_BUILDFLAGS dpkg-buildflags)
if(SEQUORA_HARDENING AND SEQUORA_DPKG_BUILDFLAGS)
  function(sequora_buildflags kind out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${SEQUORA_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags INCLUDE REGEX "^(-D_FORTIFY_SOURCE|-fstack-|-fcf-|-Wformat|-Werror=format|-Wdate-time|-Wl,)")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()
  sequora_buildflags(CPPFLAGS hardening_cpp)
  sequora_buildflags(CXXFLAGS hardening_cxx)
  sequora_buildflags(LDFLAGS hardening_ld)
  add_compile_options(${hardening_cpp} ${hardening_cxx})
  add_link_options(${hardening_ld})
endif()
