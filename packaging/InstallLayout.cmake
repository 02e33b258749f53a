# Where installed files go, and how installed programs find libSupplyLinkProj.so.
# Included by the top-level CMakeLists.txt after GNUInstallDirs, before the folders.
#
# Install components, one per Debian package (packaging/CMakeLists.txt names them):
#   lib      the shared library under its SONAME
#   dev      header, pkg-config file, CMake package, interface description, .so link
#   program  the desktop program, its launcher, data files, desktop entry and icon
#   tools    the command-line programs (LN_TOOL_PROGRAMS), their services
#   python   the Python client
# The packaging folder installs the tools, the client, the manual pages and the
# services; the library and the program install themselves.

# A prefix whose library folder the dynamic linker searches by itself: /usr, as the
# packages install. Debian allows no search path into such a folder (lintian's
# custom-library-search-path), and none is needed.
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" ln_libdir_index)
if(ln_libdir_index EQUAL -1)
  set(LN_INSTALL_LIBDIR_IS_SYSTEM OFF)
else()
  set(LN_INSTALL_LIBDIR_IS_SYSTEM ON)
endif()

# Installed programs that link libSupplyLinkProj.so: none in a system prefix (the
# linker finds the library), a path relative to the program elsewhere (/usr/local,
# /opt/...), so that such a copy runs without LD_LIBRARY_PATH and can be moved as a
# whole. The build tree's own search path is CMake's and is left alone.
function(ln_install_runtime_path target)
  if(NOT LN_INSTALL_LIBDIR_IS_SYSTEM)
    file(RELATIVE_PATH up ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${up}")
  endif()
endfunction()
