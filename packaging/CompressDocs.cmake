# Run by cpack on its staging folder before packing: man pages and the
# changelog compressed as Debian wants them, without timestamps so that the
# packages come out the same each time.
file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged_files INCLUDE REGEX "/man/man1/[^/]+\\.1$|/doc/vorlane/changelog$")
if(NOT staged_files)
  message(FATAL_ERROR "no man page or changelog under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(doc IN LISTS staged_files)
  execute_process(COMMAND gzip -n -9 -f "${doc}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${doc} failed")
  endif()
endforeach()
