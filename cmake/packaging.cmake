# The Debian package: the files a system install needs beyond the program's own install rules
# (manual page, copyright and changelog, gzipped as Debian expects) and the CPack settings that
# turn an install into a .deb. scripts/package-deb.sh drives it; `cmake --install` gets the
# same files.

set(STATPHYS_PACKAGE_NAME statphys-lab)
set(STATPHYS_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/${STATPHYS_PACKAGE_NAME}")

# gzip -n leaves out the name and time stamp, so the same sources give the same bytes.
find_program(STATPHYS_GZIP gzip REQUIRED)
set(STATPHYS_GZIPPED "")
function(statphys_gzip source name)
  set(plain "${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}")
  add_custom_command(OUTPUT "${plain}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${plain}"
    COMMAND ${STATPHYS_GZIP} -9nf "${plain}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(STATPHYS_GZIPPED ${STATPHYS_GZIPPED} "${plain}.gz" PARENT_SCOPE)
endfunction()
statphys_gzip("${PROJECT_SOURCE_DIR}/packaging/statphys-lab.1" statphys-lab.1)
statphys_gzip("${PROJECT_SOURCE_DIR}/packaging/changelog" changelog)
add_custom_target(packaging_files ALL DEPENDS ${STATPHYS_GZIPPED})

install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/statphys-lab.1.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz"
              "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION ${STATPHYS_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${STATPHYS_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The StatPhys Lab developers")
set(CPACK_PACKAGE_CONTACT "StatPhys Lab developers <developers@statphys-lab.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "simulate particles in a vessel and watch their distributions build up")
# The extended description, wrapped for an 80-column terminal as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION
    "StatPhys Lab is a desktop program for teaching statistical physics.
Students put 1 to 100 particles into a two-dimensional vessel (a rectangle,
a circle or a polygon drawn with the mouse), choose a pair interaction (none,
inverse-square repulsion or attraction, Lennard-Jones, Morse) and optional
inelastic contacts, and watch three live histograms of the particles'
coordinates and of the separations between them. The interface speaks
Russian, English and Chinese; a theory document with exercises comes with it.")
# The compiled-in resource path (STATPHYS_INSTALLED_RESOURCE_DIR) is made from the install
# prefix, so the package must unpack under the same one.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# <name>_<version>_<arch>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from dpkg-shlibdeps. What it cannot see: the theory button opens the PDF
# through xdg-open, and the Chinese interface wants a CJK font (without one it falls back to
# whatever the desktop has).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")

include(CPack)
