# Installed program: a launcher in bin/, a desktop entry, and the files that ship
# beside it, which the program copies into its per-user working folder.
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/ln4300 DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ln4300.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
# The desktop entry's icon (Icon=ln4300), drawn at build time in data/.
install(FILES ${LN_DATA_DIR}/ln4300.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps COMPONENT program)
set(shipped_patterns)
foreach(extension ${LN_SHIPPED_EXTENSIONS})
  list(APPEND shipped_patterns PATTERN "*.${extension}")
endforeach()
install(DIRECTORY ${LN_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ln4300 COMPONENT program
        FILES_MATCHING ${shipped_patterns} PATTERN "CMakeFiles" EXCLUDE)
