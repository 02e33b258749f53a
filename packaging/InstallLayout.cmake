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

# No installed program links libSupplyLinkProj.so: the program and the tools load it
# at run time through the core, which looks in the installed library folder. So
# none carries a search path (a padded one would hold empty entries, which mean
# the working directory).
