# Desktop integration and the Debian package. Desktop entry, icon and AppStream metadata share one
# reverse-DNS id, which the program also gives the window system (Wayland takes the window's icon from
# the desktop entry of that name). `cpack -G DEB` in a build folder makes the package; `./dev package`
# does it in a release build.
include(GNUInstallDirs)

set(VELLORA_APP_ID "org.vellora.Vellora" CACHE STRING "Reverse-DNS id of the desktop entry, icon and metadata")
string(TIMESTAMP VELLORA_RELEASE_DATE "%Y-%m-%d" UTC)
foreach(program vellora vellora-drive vellora_tests)
  if(TARGET ${program})
    target_compile_definitions(${program} PRIVATE VELLORA_APP_ID="${VELLORA_APP_ID}")
  endif()
endforeach()

configure_file(resources/org.vellora.Vellora.metainfo.xml.in ${CMAKE_BINARY_DIR}/${VELLORA_APP_ID}.metainfo.xml @ONLY)
# Debian keeps manual pages compressed, without a time stamp in the gzip header.
configure_file(resources/vellora.1.in ${CMAKE_BINARY_DIR}/vellora.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vellora.1.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/vellora.1 > ${CMAKE_BINARY_DIR}/vellora.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/vellora.1 VERBATIM)
add_custom_target(vellora_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/vellora.1.gz)

install(TARGETS vellora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/org.vellora.Vellora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${VELLORA_APP_ID}.desktop)
install(FILES resources/org.vellora.Vellora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELLORA_APP_ID}.svg)
install(FILES ${CMAKE_BINARY_DIR}/${VELLORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/vellora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellora RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VERSION ${VELLORA_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vellora developers")
set(CPACK_PACKAGE_CONTACT "The Vellora developers <developers@vellora.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for the fully vowel-pointed Hebrew text of the Torah")
set(CPACK_PACKAGE_DESCRIPTION "Vellora shows the five books of the Torah, fully vowel-pointed, one chapter at a
time: step between chapters, pick one from a collapsible table of contents, bookmark
chapters, search the whole book with a wildcard pattern typed on an on-screen Hebrew
keyboard, and choose the font, its size and how it places the Hebrew letters.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLORA_HOME_PAGE}")
# What it links comes from dpkg-shlibdeps; what Qt loads at run time (the window system plugins) and the
# fonts that carry the points are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-sil-ezra | culmus | fonts-freefont-ttf")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
include(CPack)

if(VELLORA_TESTS)
  add_test(NAME package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR} ${VELLORA_APP_ID})
  set_tests_properties(package PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
