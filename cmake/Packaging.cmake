# What "cmake --install" puts where, and the Debian package CPack builds from
# it (scripts/package.sh runs "cpack -G DEB" and lintian):
#   /usr/bin/zentrel, zentrel-cli, vorlane-sim
#   /usr/share/applications/zentrel.desktop
#   /usr/share/icons/hicolor/<n>x<n>/apps/zentrel.png, scalable/apps/zentrel.svg
#   /usr/share/doc/zentrel/README.md, copyright, changelog.Debian.gz
#   /usr/share/man/man1/zentrel.1.gz, zentrel-cli.1.gz, vorlane-sim.1.gz
#   /usr/share/lintian/overrides/zentrel
include(GNUInstallDirs)

set(ZENTREL_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the package")
set(ZENTREL_PACKAGE_MAINTAINER "Zentrel maintainers <maintainers@zentrel.invalid>"
    CACHE STRING "Maintainer field of the package")

set(zentrel_docdir ${CMAKE_INSTALL_DATADIR}/doc/zentrel)
set(zentrel_package_version ${PROJECT_VERSION}-${ZENTREL_PACKAGE_RELEASE})

# The newest entry of the package's changelog names the version being built.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/debian/changelog zentrel_changelog_head LIMIT_COUNT 1)
if(NOT zentrel_changelog_head MATCHES "^zentrel \\(${zentrel_package_version}\\) ")
  message(FATAL_ERROR "data/debian/changelog does not begin with an entry for "
                      "${zentrel_package_version}: ${zentrel_changelog_head}")
endif()

# Debian wants the changelog and manual pages compressed, without a name or a
# time in the gzip header.
set(zentrel_gzipped)
function(zentrel_gzip source name)
  set(copy ${CMAKE_BINARY_DIR}/package-docs/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  set(zentrel_gzipped ${zentrel_gzipped} ${copy}.gz PARENT_SCOPE)
endfunction()
zentrel_gzip(${CMAKE_SOURCE_DIR}/data/debian/changelog changelog.Debian)
foreach(program zentrel zentrel-cli vorlane-sim)
  zentrel_gzip(${CMAKE_SOURCE_DIR}/data/man/${program}.1 ${program}.1)
endforeach()
add_custom_target(zentrel_package_docs ALL DEPENDS ${zentrel_gzipped})
set(zentrel_docs_made ${CMAKE_BINARY_DIR}/package-docs)

install(TARGETS zentrel zentrel-cli vorlane-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/zentrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${ZENTREL_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${ZENTREL_ICON_SOURCE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/data/debian/copyright
              ${zentrel_docs_made}/changelog.Debian.gz
        DESTINATION ${zentrel_docdir})
install(FILES ${zentrel_docs_made}/zentrel.1.gz ${zentrel_docs_made}/zentrel-cli.1.gz
              ${zentrel_docs_made}/vorlane-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zentrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZENTREL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "posts Vorlane's earthquake reports to Twitter")
set(CPACK_PACKAGE_DESCRIPTION
    "Zentrel is a tray program that turns the earthquake reports of Vorlane, an\n"
    "earthquake-watch program (early warnings and strong-motion detections),\n"
    "into posts. It renders each report through a template the user composes,\n"
    "checks the user's send conditions and posts it, signed with OAuth 1.0a,\n"
    "optionally with a picture.\n"
    "\n"
    "The package holds the program, zentrel-cli (tries templates on records\n"
    "without posting) and vorlane-sim (a stand-in for Vorlane).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZENTREL_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZENTREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link, as dpkg-shlibdeps finds them; then what it
# cannot see: Qt's TLS plugin loads OpenSSL at run time and trusts the
# system's certificates, and the windows' Japanese texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libssl3, ca-certificates, fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic")
# xdg-open shows the authorize page; Wayland sessions run it natively with qt6-wayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")

include(CPack)
