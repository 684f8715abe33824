# The Debian package's Depends, as one list: what dpkg-shlibdeps finds for the programs, with
# libc6 at ADRESAR_LIBC6_AT_LEAST or later where that is set. cpack includes this (through
# CPACK_PROJECT_CONFIG_FILE, which cmake/install.cmake writes) before it makes a package.
cmake_policy(VERSION 3.20)  # cpack sets no policies of its own
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) names the package's dependencies")
endif()

# dpkg-shlibdeps wants a debian/control in the folder it runs in, if only an empty one.
file(MAKE_DIRECTORY "${ADRESAR_SHLIBDEPS_DIR}/debian")
file(TOUCH "${ADRESAR_SHLIBDEPS_DIR}/debian/control")
execute_process(COMMAND "${DPKG_SHLIBDEPS}" -O ${ADRESAR_PROGRAMS}
  WORKING_DIRECTORY "${ADRESAR_SHLIBDEPS_DIR}"
  OUTPUT_VARIABLE found ERROR_VARIABLE told RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps ${ADRESAR_PROGRAMS}: ${told}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${found}")

# The libraries the tool loads when it first needs them (ICU, libqrencode: platform/library.h),
# which dpkg-shlibdeps cannot see: the packages that hold them, as dpkg -S names them.
foreach(library IN LISTS ADRESAR_LOADED_LIBRARIES)
  if(NOT library)
    continue()
  endif()
  execute_process(COMMAND dpkg -S "${library}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT owner MATCHES "^([^:,]+)")
    message(FATAL_ERROR "dpkg -S ${library}: no package holds the library the tool loads")
  endif()
  string(APPEND depends ", ${CMAKE_MATCH_1}")
endforeach()

if(ADRESAR_LIBC6_AT_LEAST)
  set(libc6_version "${ADRESAR_LIBC6_AT_LEAST}")
  string(REPLACE ", " ";" items "${depends}")
  set(others)
  foreach(item IN LISTS items)
    if(item MATCHES "^libc6 \\(>= ([^)]+)\\)$")
      # dpkg --compare-versions A gt B exits with 0 when A is the later version.
      execute_process(COMMAND dpkg --compare-versions "${CMAKE_MATCH_1}" gt "${libc6_version}"
        RESULT_VARIABLE compared)
      if(compared EQUAL 0)
        set(libc6_version "${CMAKE_MATCH_1}")
      endif()
    elseif(NOT item STREQUAL "libc6")
      list(APPEND others "${item}")
    endif()
  endforeach()
  list(PREPEND others "libc6 (>= ${libc6_version})")
  list(JOIN others ", " depends)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
