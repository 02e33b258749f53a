# What makes a fresh build cheaper without touching each folder's CMakeLists.txt: the
# compiler cache, the linker, test programs built in batches without optimisation,
# and precompiled headers for the larger Qt targets. A target added anywhere gets the
# same treatment.
#
# The top-level CMakeLists.txt includes this file before its folders and calls
# ln_speed_up_targets() after them, when every target exists.

option(LN_PCH "Precompile the Qt headers of the larger Qt targets" ON)
option(LN_UNITY_TESTS "Compile each test program's files in batches (unity build)" ON)

# The compiler cache, unless the caller chose a launcher. Paths below the checkout are
# hashed relative to it and the build folder is left out of the hash, so every
# checkout's build/ shares the cache; the sloppiness lets it cache the files that use
# a precompiled header. In depend mode it learns a file's headers from the
# compiler's dependency file instead of running the preprocessor first, which made a
# build with an empty cache a third dearer than one without the cache.
find_program(LN_CCACHE ccache)
if(LN_CCACHE)
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER)
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${LN_CCACHE})
    endif()
  endforeach()
endif()

# lld links the test programs, with their debug information, several times faster
# than the default linker; without it the default one does the same job.
find_program(LN_LLD ld.lld)
if(LN_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The headers a Qt target's files spend their front-end time on. What a file needs it
# still includes itself; these are parsed once per target instead of once per file.
# Measured with the default build's flags (-O2 -g), a file saves 1.1 to 2.8 s of CPU
# and making the header costs about 9 s, so only targets with enough files get one.
# GoogleTest and Qwt headers stay out: GoogleTest's header is cheap next to the code
# its macros expand to (a test file saved 0.3 to 0.8 s against 9 s to make the
# header), and Qwt's made the header half again as costly for the few files using it.
set(LN_PCH_HEADERS <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory>
  <optional> <sstream> <string> <vector>
  <QApplication> <QDialog> <QHBoxLayout> <QLabel> <QObject> <QPushButton> <QString>
  <QTimer> <QVBoxLayout> <QWidget>)
set(LN_PCH_MIN_FILES 5)

# Whether a target compiles against the Qt Widgets headers: found by following its
# link libraries, since they bring the include folders with them.
function(_ln_uses_qt_widgets target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "Qt5::Widgets")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    set(next)
    if(interface)
      list(APPEND next ${interface})
    endif()
    if(item STREQUAL target)
      get_target_property(own ${item} LINK_LIBRARIES)
      if(own)
        list(APPEND next ${own})
      endif()
    endif()
    foreach(lib IN LISTS next)
      # A static library's private dependencies show as $<LINK_ONLY:...>: they give
      # no include folders.
      if(NOT lib MATCHES "^\\$<")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

function(_ln_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _ln_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_ln_cxx_source_count target out)
  get_target_property(sources ${target} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cc|cxx)$")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  # AUTOMOC adds one file that includes every moc output.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    math(EXPR count "${count} + 1")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# Whether a target is one of the test programs or their helpers (tests/): code that
# is compiled far more often than it runs.
function(_ln_is_test_code target out)
  get_target_property(dir ${target} SOURCE_DIR)
  string(FIND "${dir}/" "${PROJECT_SOURCE_DIR}/tests/" at)
  if(at EQUAL 0 AND NOT (LN_FUZZ AND dir MATCHES "/tests/fuzz$"))
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# Test code spends its build time in the compiler's front end and optimiser, not in
# running: a test file parses GoogleTest, Qt and the headers under test again for a
# few hundred lines of its own, and its bodies are straight-line assertions. So the
# test programs compile without optimisation (which also lets a debugger follow them
# line by line) and, with LN_UNITY_TESTS, eight files at a time, so those headers are
# parsed once per batch. The libraries under test keep the build type's flags, and so
# do the helper libraries under tests/, which benchmarks use as well. libFuzzer
# harnesses are left alone: a fuzzer's speed is the point of them.
set(LN_TEST_BATCH_SIZE 8)

function(_ln_speed_up_test_code target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  endif()
  if(LN_UNITY_TESTS)
    _ln_compile_in_batches(${target})
  endif()
endfunction()

# A batch is a file in the build folder that includes its members by their path
# relative to it, not by CMake's own unity build, whose batches name their members by
# absolute path: those differ between checkouts, so a second checkout's build could
# not take a single batch from the compiler cache. A target whose files moc reads
# (AUTOMOC) keeps them apart, as does a file with flags of its own.
function(_ln_compile_in_batches target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir ${binary_dir}/CMakeFiles/${target}.batches)
  set(members)
  set(kept)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR ${source_dir})
    get_source_file_property(own_flags "${path}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(own_defines "${path}" TARGET_DIRECTORY ${target}
      COMPILE_DEFINITIONS)
    if(path MATCHES "\\.(cpp|cc|cxx)$" AND NOT own_flags AND NOT own_defines)
      list(APPEND members "${path}")
    else()
      list(APPEND kept "${source}")
    endif()
  endforeach()
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()

  set(batches)
  set(content "")
  set(taken 0)
  foreach(path IN LISTS members)
    file(RELATIVE_PATH relative ${batch_dir} "${path}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR taken "${taken} + 1")
    math(EXPR in_batch "${taken} % ${LN_TEST_BATCH_SIZE}")
    if(in_batch EQUAL 0 OR taken EQUAL count)
      list(LENGTH batches number)
      set(batch ${batch_dir}/batch_${number}.cpp)
      # Rewritten only when its members change, so that configuring again
      # recompiles nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "// Made by cmake/BuildSpeed.cmake\n${content}")
      list(APPEND batches ${batch})
      set(content "")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

function(_ln_precompile_heavy_headers target)
  if(NOT LN_PCH)
    return()
  endif()
  _ln_is_test_code(${target} test_code)
  if(test_code AND LN_UNITY_TESTS)
    return() # a batch already parses the headers once for its files
  endif()
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(own OR reused)
    return()
  endif()
  _ln_uses_qt_widgets(${target} qt)
  _ln_cxx_source_count(${target} files)
  if(NOT qt OR files LESS LN_PCH_MIN_FILES)
    return()
  endif()
  foreach(header IN LISTS LN_PCH_HEADERS)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  # clang stamps a precompiled header with the time it was made, which would make
  # every file that uses it a compiler-cache miss each time the header is made again.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

function(ln_speed_up_targets)
  # Qt's test library hands every file that links it the build folder's path
  # (QT_TESTCASE_BUILDDIR, for QFINDTESTDATA, which no test here uses), which would
  # keep another checkout's build from taking those files from the compiler cache.
  if(TARGET Qt5::Test)
    get_target_property(definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
    set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
  endif()

  _ln_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _ln_is_test_code(${target} test_code)
    if(test_code)
      _ln_speed_up_test_code(${target})
    endif()
    _ln_precompile_heavy_headers(${target})
  endforeach()
endfunction()
