# Which folders a target's files may include from, made by the build itself.
#
# Files include across folders by the folder's name ("core/Loop.h"). Instead of the
# checkout's root on every include path, each folder's library publishes a root of
# its own that holds that one folder (build/include-roots/core/core -> core/), so a
# file reaches core/ only if its target links the core: a folder used without its
# library fails to compile, and the link graph is the layer graph. scripts/layers
# checks the finer rules (single files, test folders) against CONTRIBUTING.md.

set(LN_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# ln_include_root(<target> <folder>): <target>'s users (and its own files) may
# include "<folder>/...".
function(ln_include_root target folder)
  set(root ${LN_INCLUDE_ROOTS}/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()

# ln_include_files(<target> <name> <file>...): <target>'s users may include those
# files only ("linkhost/SupplyLinkHost.h"), for a lower layer that shares one
# interface header with a higher one.
function(ln_include_files target name)
  set(root ${LN_INCLUDE_ROOTS}/${name})
  foreach(file IN LISTS ARGN)
    if(NOT IS_SYMLINK ${root}/${file})
      get_filename_component(folder ${root}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${file} ${root}/${file} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
