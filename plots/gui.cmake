# The chart widgets and the four chart windows (Qt 5 Widgets + Qwt).
find_package(Qt5 COMPONENTS PrintSupport Svg REQUIRED)
find_path(QWT_INCLUDE_DIR qwt_plot.h PATH_SUFFIXES qwt qwt-qt5 REQUIRED)
find_library(QWT_LIBRARY NAMES qwt-qt5 qwt REQUIRED)

set(CMAKE_AUTOMOC ON)

add_library(ln_plots_widgets STATIC
  PointSeries.cpp
  LabelDigits.cpp
  FittingScaleEngine.cpp
  ChartCanvas.cpp
  ChartLegend.cpp
  ChartPlot.cpp)
ln_include_root(ln_plots_widgets plots)
target_include_directories(ln_plots_widgets PUBLIC ${QWT_INCLUDE_DIR})
target_link_libraries(ln_plots_widgets PUBLIC
  ln_plots_model ln_language_qt Qt5::Widgets Qt5::PrintSupport Qt5::Svg ${QWT_LIBRARY})

# The chart windows: large charts and previews.
add_library(ln_plots_windows STATIC
  ChartCursors.cpp
  ChartNavigation.cpp
  ChartOutput.cpp
  ChartWindowParts.cpp
  LargeChartWindow.cpp
  PreviewWindows.cpp
  MainWindowCharts.cpp)
target_link_libraries(ln_plots_windows PUBLIC ln_plots_widgets ln_ui ln_sequences)
