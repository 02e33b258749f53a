# The Debian packages, one per install component (see InstallLayout.cmake), made by
# scripts/package with CPack's DEB generator from a build configured for /usr.
set(LN_PACKAGE_VERSION ${PROJECT_VERSION})
set(LN_PACKAGE_MAINTAINER "LN4300 developers <ln4300@example.org>")
# The library's package carries its SONAME version in its name, as Debian asks.
get_target_property(soversion SupplyLinkProj SOVERSION)
set(LN_LIBRARY_PACKAGE libsupplylinkproj${soversion} CACHE INTERNAL "The library's package")

# component  package name            section     architecture  summary
set(LN_DEBIAN_PACKAGES
  "lib|${LN_LIBRARY_PACKAGE}|libs|any|link library of the LN4300 bench supplies"
  "dev|libsupplylinkproj-dev|libdevel|any|link library of the LN4300 bench supplies - development files"
  "program|ln4300|electronics|any|front panel program of the LN4300 bench supplies"
  "tools|ln4300-tools|electronics|any|command-line tools and servers for the LN4300 bench supplies"
  "python|python3-supplylink|python|all|Python client of the LN4300 link library")

set(lib_description
  "The link library speaks the supplies' frame protocol over a serial line: the\n"
  "port search, the reply watch and the ISupplyLinkX automation interface. It\n"
  "needs nothing but the C++ standard library, so any program that can call C\n"
  "(C, C++, Python ctypes) can drive a supply with it.")
set(dev_description
  "The public header SupplyLinkProj/supplylink.h, a pkg-config file, a CMake\n"
  "package (find_package(SupplyLinkProj)) and the machine-readable description of\n"
  "the automation interface, for building clients of libSupplyLinkProj.so.")
set(program_description
  "The desktop program shows the supply's front panel and adds presets, a voltage\n"
  "sweep, a program list, a GO/NG test, parameter files and charts. It finds the\n"
  "supply on the first ten serial ports. Start it from the desktop menu or with\n"
  "ln4300.")
set(tools_description
  "ln4300-scpi serves a supply to SCPI clients over TCP, ln4300-ctl carries out\n"
  "one command from the shell, ln4300-sim simulates a supply on a pseudo-terminal\n"
  "for work without hardware. The services (installed disabled) run them as an\n"
  "unprivileged user of the group dialout.")
set(python_description
  "The module supplylink drives a supply through libSupplyLinkProj.so with ctypes:\n"
  "the automation interface's methods in Python form and its events as callables.")

set(components)
foreach(row IN LISTS LN_DEBIAN_PACKAGES)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 component)
  list(GET fields 1 package)
  list(GET fields 2 section)
  list(GET fields 3 architecture)
  list(GET fields 4 summary)
  string(TOUPPER ${component} upper)
  list(APPEND components ${component})
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section})
  if(architecture STREQUAL "all")
    set(CPACK_DEBIAN_${upper}_PACKAGE_ARCHITECTURE all)
  endif()
  string(REPLACE ";" "" long "${${component}_description}")
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${summary}\n${long}")
  # Every package carries the copyright file and the changelog where Debian looks.
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright DESTINATION ${doc_dir}
    COMPONENT ${component})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc_dir}
    COMPONENT ${component})
endforeach()

configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
          > ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  COMMENT "Debian changelog")
add_custom_target(ln_debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)

# What dpkg-shlibdeps cannot see: the program loads the library at run time, the
# Python client through ctypes.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEV_DEPENDS lib)
set(CPACK_COMPONENT_PROGRAM_DEPENDS lib)
set(CPACK_COMPONENT_TOOLS_DEPENDS lib)
set(CPACK_COMPONENT_PYTHON_DEPENDS lib)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "ln4300-tools")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools link the library from this build, which no installed package holds yet.
get_target_property(library_dir SupplyLinkProj BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${library_dir})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The library's package runs ldconfig by trigger rather than from scripts.
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(conffiles)
  string(REPLACE ";" "\n" conffiles_text "${conffiles}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles "${conffiles_text}\n")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ln4300)
set(CPACK_PACKAGE_VERSION ${LN_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "LN4300 developers")
set(CPACK_PACKAGE_CONTACT "${LN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
