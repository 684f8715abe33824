# What an install puts where (GNUInstallDirs), and the packages made from it (CPack).
#
#   bin/adresar, bin/adresar-tool
#   lib/libadresar-helpers.a, include/adresar/helpers.h: the helper module for other programs
#   lib/cmake/adresar: find_package(adresar CONFIG) gives the target adresar::helpers
#   lib/pkgconfig/adresar-helpers.pc
#   share/man: adresar(1), adresar-tool(1), adresar-helpers(3), compressed
#   share/doc/adresar: README.md, copyright, changelog.gz
#   share/bash-completion/completions/adresar-tool (bash-completion's completionsdir) and
#   share/zsh/site-functions/_adresar-tool (vendor-completions under /usr, as Debian's zsh
#   looks there): the shell completion, written by the built tool
# make uninstall removes them again (cmake/uninstall.cmake): the files of the install manifest,
# and the folders the install made, which it notes first (cmake/note_folders.cmake).
include(CMakePackageConfigHelpers)

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(ADRESAR_ZSH_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(ADRESAR_ZSH_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
set(ADRESAR_BASH_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(ADRESAR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/adresar)
set(ADRESAR_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_INCLUDEDIR}/adresar
  ${ADRESAR_CMAKE_DIR} ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_MANDIR}/man1
  ${CMAKE_INSTALL_MANDIR}/man3 ${CMAKE_INSTALL_DOCDIR} ${ADRESAR_BASH_DIR} ${ADRESAR_ZSH_DIR})
install(CODE "set(FOLDERS_FILE \"${CMAKE_CURRENT_BINARY_DIR}/install_folders.txt\")
  set(FOLDERS \"${ADRESAR_INSTALL_FOLDERS}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/note_folders.cmake\")")

install(TARGETS adresar adresar-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(completion_dir ${CMAKE_CURRENT_BINARY_DIR}/completion)
  add_custom_command(OUTPUT ${completion_dir}/adresar-tool ${completion_dir}/_adresar-tool
    COMMAND ${CMAKE_COMMAND} -E make_directory ${completion_dir}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:adresar-tool> -DOUT_DIR=${completion_dir}
      -P ${CMAKE_CURRENT_LIST_DIR}/completion.cmake
    DEPENDS adresar-tool ${CMAKE_CURRENT_LIST_DIR}/completion.cmake VERBATIM)
  add_custom_target(completions ALL
    DEPENDS ${completion_dir}/adresar-tool ${completion_dir}/_adresar-tool)
  install(FILES ${completion_dir}/adresar-tool DESTINATION ${ADRESAR_BASH_DIR})
  install(FILES ${completion_dir}/_adresar-tool DESTINATION ${ADRESAR_ZSH_DIR})
endif()
install(TARGETS helpers_module EXPORT adresarTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES helpers/helpers.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/adresar)

install(EXPORT adresarTargets NAMESPACE adresar:: DESTINATION ${ADRESAR_CMAKE_DIR})
configure_package_config_file(packaging/adresarConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/adresarConfig.cmake INSTALL_DESTINATION ${ADRESAR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/adresarConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/adresarConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/adresarConfigVersion.cmake DESTINATION ${ADRESAR_CMAKE_DIR})

# The pkg-config file finds the prefix from where it lies, so that the tree can be moved.
file(RELATIVE_PATH PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" PC_TO_PREFIX "${PC_TO_PREFIX}")
configure_file(packaging/adresar-helpers.pc.in ${CMAKE_CURRENT_BINARY_DIR}/adresar-helpers.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/adresar-helpers.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Manual pages and the changelog, compressed as Debian wants them (without a time stamp, so
# that the same sources give the same files).
find_program(GZIP gzip)
set(ADRESAR_MANUALS adresar.1 adresar-tool.1 adresar-helpers.3)
if(GZIP AND NOT WIN32)
  set(compressed)
  foreach(page ${ADRESAR_MANUALS})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/man/${page} > ${out}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/${page} VERBATIM)
    list(APPEND compressed ${out})
    string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  configure_file(packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(manuals ALL DEPENDS ${compressed} ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- Packages -------------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME adresar)
set(CPACK_PACKAGE_VENDOR "the adresar authors")
set(CPACK_PACKAGE_CONTACT "the adresar authors <adresar@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console address book with a Czech interface")
# Lines of at most 80 characters, as Debian's descriptions have them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A console address book worked from the keyboard, with a Czech menu: entries"
  "of ten fields, a walk through them with the arrow keys, and changes that"
  "never lose an entry."
  "adresar-tool works on the same book from the command line: it lists and"
  "searches it (case and diacritics ignored), answers mutt's address queries,"
  "adds, edits and deletes entries (with options or in an editor), adds the"
  "sender of a mail message, exports and imports vCard, CSV (also that of"
  "Google Contacts and Outlook; Thunderbird's too on import), LDIF, abook's"
  "file and mutt's aliases, sorts the list in Czech order, shows an entry in"
  "full or as a QR code for a phone, completes its command line in bash and"
  "zsh, and checks the data files. Its sync keeps the book and a"
  "folder of vCards in step both ways; a sync program such as vdirsyncer keeps"
  "that folder in step with a CardDAV server."
  "The helper module for console programs (single keys, number parsing, text"
  "building, screen, cursor and colour) comes as a static library with its"
  "header, a CMake package and a pkg-config file.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: what dpkg-shlibdeps finds for the programs, with libc6 raised where adresar-tool's
# packed relocations need a C library that reads them (GLIBC_ABI_DT_RELR, glibc 2.36), which
# dpkg-shlibdeps does not see, since it goes by the symbols a program uses. cmake/deb_depends.cmake
# makes the one list when cpack runs; CPack's own dpkg-shlibdeps would put its libc6 beside ours.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
if(ADRESAR_LINKER_PACKS_RELOCATIONS)
  set(ADRESAR_LIBC6_AT_LEAST 2.36)
endif()
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake CONTENT
"set(ADRESAR_PROGRAMS \"$<TARGET_FILE:adresar>;$<TARGET_FILE:adresar-tool>\")
set(ADRESAR_LIBC6_AT_LEAST \"${ADRESAR_LIBC6_AT_LEAST}\")
set(ADRESAR_LOADED_LIBRARIES \"${ADRESAR_LOADED_LIBRARIES}\")
set(ADRESAR_SHLIBDEPS_DIR \"${CMAKE_CURRENT_BINARY_DIR}/shlibdeps\")
include(\"${CMAKE_CURRENT_LIST_DIR}/deb_depends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
# Folders of the package as Debian has them, whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
