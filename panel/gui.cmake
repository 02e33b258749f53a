# Widgets, windows and the LN4300 program (Qt 5 Widgets + Qwt).
find_path(QWT_INCLUDE_DIR qwt_knob.h PATH_SUFFIXES qwt qwt-qt5 REQUIRED)
find_library(QWT_LIBRARY NAMES qwt-qt5 qwt REQUIRED)

set(CMAKE_AUTOMOC ON)

# The custom widgets, with no knowledge of the supply.
add_library(ln_panel_widgets STATIC
  widgets/IndicatorLamp.cpp
  widgets/NumericField.cpp
  widgets/ProportionalRow.cpp
  widgets/SegmentDisplay.cpp
  widgets/SupplyKnob.cpp
  widgets/ToggleSwitch.cpp)
ln_include_root(ln_panel_widgets panel)
target_include_directories(ln_panel_widgets PUBLIC ${QWT_INCLUDE_DIR})
target_link_libraries(ln_panel_widgets PUBLIC ln_common ln_ui Qt5::Widgets ${QWT_LIBRARY})

# The windows: everything of the program but its entry point, so tests can build them.
add_library(ln_panel_windows STATIC
  Cover.cpp
  DlgConfigSys.cpp
  DlgFastKey.cpp
  HostLink.cpp
  MainWindow.cpp
  MainWindowLayout.cpp
  PendingDialogs.cpp
  RecordingControl.cpp
  StartupTrace.cpp
  TerminationSignals.cpp
  WindowSet.cpp)
target_link_libraries(ln_panel_windows PUBLIC
  ln_panel_model ln_panel_widgets ln_language_qt ln_about ln_host ln_sequences_qt ln_plots_windows)

add_executable(LN4300 main.cpp)
target_link_libraries(LN4300 PRIVATE ln_panel_windows)
install(TARGETS LN4300 RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ln4300 COMPONENT program)
include(${CMAKE_CURRENT_SOURCE_DIR}/packaging/install.cmake)

# The program needs its library and the shipped files beside it to start.
foreach(needed SupplyLinkProj ln_data)
  if(TARGET ${needed})
    add_dependencies(LN4300 ${needed})
  endif()
endforeach()
