# The Debian package of what cmake/RelayInstall.cmake installs: `make package` (cpack in the
# release build) writes relay_VERSION_ARCH.deb. Its dependencies are found from the shared
# libraries the programs link (dpkg-shlibdeps); version and maintainer come from
# packaging/changelog.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME relay)
set(CPACK_PACKAGE_VERSION "${RELAY_VERSION}")
set(CPACK_PACKAGE_CONTACT "${RELAY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive story told as a text-message conversation")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "One night, one wrong number: messages arrive one by one at the pace of the"
  "story, the player answers at choices, and every branch ends in an ending, four"
  "of them with an illustrated comic. In English and Russian."
  "Also relaytool, the authors' tool for checking, counting and playing the story.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme")
include(CPack)
