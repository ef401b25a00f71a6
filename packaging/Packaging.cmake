# Installs what the packages carry beyond the programs (sample data, the
# AppStream entry, the copyright and changelog files) and sets up cpack for a
# .deb and an .rpm. tools/package.sh builds both with the prefix /usr.

set(VORLANE_APP_ID "org.vorlane.Vorlane")
# Named again in changelog and copyright here; tools/check-package.sh holds
# the changelog's equal.
set(VORLANE_PACKAGE_CONTACT "Vorlane authors <vorlane@example.org>")
set(VORLANE_PACKAGE_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/vorlane")

# The sample site list and terrain tiles, with the notes saying where they come from.
install(FILES
  ${PROJECT_SOURCE_DIR}/data/README
  ${PROJECT_SOURCE_DIR}/data/sites.dat
  ${PROJECT_SOURCE_DIR}/data/W140N90.HDR
  ${PROJECT_SOURCE_DIR}/data/W140N90.DEM
  ${PROJECT_SOURCE_DIR}/data/N36W085.hgt.zip
  ${PROJECT_SOURCE_DIR}/data/jacksboro_west.tif
  ${PROJECT_SOURCE_DIR}/data/jacksboro_east.tif
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vorlane/examples COMPONENT data)

if(VORLANE_BUILD_GUI)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${VORLANE_APP_ID}.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/${VORLANE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${VORLANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_SOURCE_DIR}/NEWS
  DESTINATION ${VORLANE_PACKAGE_DOCDIR} COMPONENT data)
# Debian's layout wants the changelog compressed; cpack compresses it (and
# the man pages) in its staging folder only, so a plain install stays readable.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/changelog
  DESTINATION ${VORLANE_PACKAGE_DOCDIR} COMPONENT data)

set(CPACK_PACKAGE_NAME vorlane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vorlane authors")
set(CPACK_PACKAGE_CONTACT "${VORLANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Maidenhead locator, OS grid reference and terrain height converter")
set(CPACK_PACKAGE_DESCRIPTION
"Vorlane converts a location between Maidenhead locator, Ordnance Survey
National Grid reference, decimal degrees and degrees-minutes-seconds, looks
up its terrain height in GTOPO30, SRTM and GeoTIFF tiles, and gives the
great-circle range and bearing from a Home location. It comes as a Qt window
(vorlane) and a command-line tool (vorlane-cli) that give the same answers.
.
The package ships the OSTN15 grid for survey-grade National Grid references
and a small set of sample sites and terrain tiles.")
set(CPACK_GENERATOR "DEB;RPM")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressDocs.cmake)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the libraries the programs link, never listed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries opened on first use (src/dynload) are no link dependency that
# dpkg-shlibdeps or rpm could see: named here from the files the build found.
set(VORLANE_DEB_LOADED_DEPENDS "")
set(VORLANE_RPM_LOADED_REQUIRES "")
foreach(library ${VORLANE_LOADED_LIBRARIES})
  get_filename_component(soname "${library}" NAME)
  list(APPEND VORLANE_RPM_LOADED_REQUIRES "${soname}()(64bit)")
  execute_process(COMMAND dpkg-query -S "${library}" OUTPUT_VARIABLE owner
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND owner MATCHES "^([^:,]+)")
    list(APPEND VORLANE_DEB_LOADED_DEPENDS "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(JOIN VORLANE_DEB_LOADED_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN VORLANE_RPM_LOADED_REQUIRES ", " CPACK_RPM_PACKAGE_REQUIRES)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# The same description, with rpm's blank line between paragraphs.
string(REPLACE "\n.\n" "\n\n" CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-Vorlane AND BSD-2-Clause AND LicenseRef-Matplotlib")
# rpm finds the library dependencies itself; the package must not claim the
# system's shared folders.
list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/metainfo
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1)

include(CPack)
