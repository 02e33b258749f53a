# Installed program: a launcher in bin/ that prepares the per-user working folder
# and starts the program there, a desktop entry, and the files that ship beside it.
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/ln4300 DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ln4300.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
# The desktop entry's icon (Icon=ln4300), drawn at build time in data/.
install(FILES ${LN_DATA_DIR}/ln4300.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps COMPONENT program)
install(DIRECTORY ${LN_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ln4300 COMPONENT program
        FILES_MATCHING
        PATTERN "*.dat" PATTERN "*.Txt" PATTERN "*.ini" PATTERN "*.bmp" PATTERN "*.ico"
        PATTERN "*.Lng" PATTERN "*.html"
        PATTERN "CMakeFiles" EXCLUDE)
