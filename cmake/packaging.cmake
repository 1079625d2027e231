# Debian packages from the install components (scripts/package.sh runs
# cpack -G DEB on a build configured for /usr):
#   libhalvo      Runtime      the two shared libraries
#   libhalvo-dev  Development  headers, namelinks, CMake and pkg-config packages
#   halvo-tools   Tools        the halvo command, its manual page, bash completion
# The demo host (Host) is not packaged: it runs on the build tree's sample.

# The manual page and the changelog go in compressed, as Debian keeps them.
find_program(HALVO_GZIP gzip REQUIRED)
set(_halvo_man ${CMAKE_CURRENT_BINARY_DIR}/halvo.1.gz)
set(_halvo_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${_halvo_man}
  COMMAND ${HALVO_GZIP} -9n < ${PROJECT_SOURCE_DIR}/cli/halvo.1 > ${_halvo_man}
  DEPENDS ${PROJECT_SOURCE_DIR}/cli/halvo.1 VERBATIM)
add_custom_command(OUTPUT ${_halvo_changelog}
  COMMAND ${HALVO_GZIP} -9n < ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${_halvo_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
add_custom_target(halvo-package-files ALL DEPENDS ${_halvo_man} ${_halvo_changelog})

install(FILES ${_halvo_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
install(FILES ${PROJECT_SOURCE_DIR}/cli/halvo.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME halvo COMPONENT Tools)

set(_halvo_packages Runtime libhalvo Development libhalvo-dev Tools halvo-tools)
while(_halvo_packages)
  list(POP_FRONT _halvo_packages _component _package)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${_halvo_changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component})
  string(TOUPPER ${_component} _upper)
  set(CPACK_DEBIAN_${_upper}_PACKAGE_NAME ${_package})
endwhile()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvo)
set(CPACK_PACKAGE_VENDOR "Halvo developers")
set(CPACK_PACKAGE_CONTACT "Halvo developers <halvo@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://halvo.example.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Runtime Development Tools)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for the package that holds shared libraries (libhalvo).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The tools link the libraries this build made; dpkg-shlibdeps finds them
# here, and the dependency on their package is stated below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(_halvo_same "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "P&ID library module of the cost-estimation suite
The shared libraries libhalvo and libhalvo-component: where the P&ID
drawing and volumetric-model libraries and their tables are, default files
of equipment components resolved over project, user and system levels,
library windows with editable trees, and the file chooser.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libhalvo ${_halvo_same}, qt6-base-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "P&ID library module of the cost-estimation suite - development files
The public headers of libhalvo and libhalvo-component, the CMake package
(find_package(Halvo), target Halvo::halvo) and halvo.pc for pkg-config,
for the suite's other modules.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libhalvo ${_halvo_same}")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "command line of the P&ID library module
The halvo command: library locations, default look-ups and edits of the
current project's default tables, parameters of components, and previews
of P&ID drawings, for scripts and library administrators. With its manual
page and bash completion.")

include(CPack)
