# Run by the install before it puts a file in place: notes in FOLDERS_FILE the folders of
# FOLDERS (relative ones under the prefix), and their parents, that are not there yet: those the
# install is about to make. make uninstall removes them again where they are left empty
# (cmake/uninstall.cmake), and never a folder that was there before. The notes of earlier
# installs from the same build folder are kept until an uninstall.
set(noted)
if(EXISTS "${FOLDERS_FILE}")
  file(STRINGS "${FOLDERS_FILE}" noted)
endif()
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(SET folder NORMALIZE "${folder}")
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  while(NOT EXISTS "$ENV{DESTDIR}${folder}")
    list(APPEND noted "${folder}")
    get_filename_component(parent "${folder}" DIRECTORY)
    if(parent STREQUAL folder)
      break()  # the root, of a DESTDIR that is not there yet
    endif()
    set(folder "${parent}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES noted)
list(JOIN noted "\n" text)
file(WRITE "${FOLDERS_FILE}" "${text}\n")
