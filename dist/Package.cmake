# The Debian package: "cpack -G DEB" in the build folder. The libraries it
# needs are computed from the programs by dpkg-shlibdeps (Debian: dpkg-dev).
set(CPACK_PACKAGE_NAME markwright)
set(CPACK_PACKAGE_VENDOR "Quorvane Software")
set(CPACK_PACKAGE_CONTACT "Quorvane Software <markwright@quorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for HTML source files, shown in colour")
set(CPACK_PACKAGE_DESCRIPTION
  "Markwright edits the source of web pages as plain text in colour: tags bold\n"
  "and small, comments navy italic, special tags purple, entities green. It also\n"
  "colours CSS files and formula files, and saves every file as the plain text\n"
  "it was, byte for byte. markwright-rtf writes the coloured source as RTF.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorvane.example/markwright)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, where dpkg-shlibdeps cannot see
# them; without one the editor cannot open a window.
if(Qt6_FOUND)
  # Hunspell's library is found by dpkg-shlibdeps; a dictionary for it is
  # not, and without one nothing is spelled. Check Page reads HTML Tidy's
  # library at run time, where dpkg-shlibdeps cannot see it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, hunspell-en-us | hunspell-dictionary, libtidy5deb1")
  # The theme that finds the installed icon; the window has its own copy.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hicolor-icon-theme)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
