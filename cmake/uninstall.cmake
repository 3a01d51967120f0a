# SPDX-License-Identifier: MIT
# Removes what the last install put in place, as its manifest lists it, and the project's own
# documents folder (DOCDIR, as GNUInstallDirs names it) once that is empty.
# Usage: cmake -DMANIFEST=install_manifest.txt -DDOCDIR=share/doc/pairtable -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (it is written by make install)")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(file IN LISTS installed)
  if(IS_SYMLINK "$ENV{DESTDIR}${file}" OR EXISTS "$ENV{DESTDIR}${file}")
    message(STATUS "Removing $ENV{DESTDIR}${file}")
    file(REMOVE "$ENV{DESTDIR}${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    if(DOCDIR AND (folder STREQUAL DOCDIR OR folder MATCHES "/${DOCDIR}$"))
      set(doc_folder "$ENV{DESTDIR}${folder}")
    endif()
  endif()
endforeach()
if(doc_folder AND IS_DIRECTORY "${doc_folder}")
  file(GLOB left "${doc_folder}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${doc_folder}")
  endif()
endif()
