# What `cmake --install` puts under the prefix: the programs, the desktop
# entry with its icons, the AppStream metadata, the manual pages and the
# licences.
set(FOUCAULT_APP_ID io.github.foucault_project.Foucault)

set(FOUCAULT_PROGRAMS foucault-headless)
foreach(program foucault foucault-report)
  if(TARGET ${program})
    list(APPEND FOUCAULT_PROGRAMS ${program})
  endif()
endforeach()
install(TARGETS ${FOUCAULT_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The workbench's server, which foucault-report serve starts.
if(TARGET foucault-report-serve)
  install(TARGETS foucault-report-serve RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/foucault)
endif()

# The manual pages carry the project version: they are written at configure
# time from their templates, English under man/ and French under man/fr/.
foreach(program ${FOUCAULT_PROGRAMS})
  foreach(lang en fr)
    if(lang STREQUAL "en")
      set(template "${CMAKE_SOURCE_DIR}/man/${program}.1.in")
      set(destination ${CMAKE_INSTALL_MANDIR}/man1)
    else()
      set(template "${CMAKE_SOURCE_DIR}/man/${lang}/${program}.1.in")
      set(destination ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
    endif()
    if(EXISTS "${template}")
      set(page "${CMAKE_BINARY_DIR}/man/${lang}/${program}.1")
      configure_file("${template}" "${page}" @ONLY)
      install(FILES "${page}" DESTINATION ${destination})
    endif()
  endforeach()
endforeach()

if(TARGET foucault)
  install(FILES data/${FOUCAULT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/${FOUCAULT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES data/icons/${FOUCAULT_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES data/icons/hicolor/${size}x${size}/apps/${FOUCAULT_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# The notebook's format, in section 5, in both languages.
foreach(lang en fr)
  if(lang STREQUAL "en")
    set(template "${CMAKE_SOURCE_DIR}/man/foucault-notebook.5.in")
    set(destination ${CMAKE_INSTALL_MANDIR}/man5)
  else()
    set(template "${CMAKE_SOURCE_DIR}/man/${lang}/foucault-notebook.5.in")
    set(destination ${CMAKE_INSTALL_MANDIR}/${lang}/man5)
  endif()
  set(page "${CMAKE_BINARY_DIR}/man/${lang}/foucault-notebook.5")
  configure_file("${template}" "${page}" @ONLY)
  install(FILES "${page}" DESTINATION ${destination})
endforeach()

# The READMEs as an installed copy reads them: the programs by their names,
# not by their place in a build folder (build/release/foucault-report is
# foucault-report once installed, and the example is beside the READMEs).
foreach(readme README.md README.fr.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${readme}")
  file(READ "${CMAKE_SOURCE_DIR}/${readme}" text)
  string(REPLACE "build/release/" "" text "${text}")
  file(WRITE "${CMAKE_BINARY_DIR}/doc/${readme}" "${text}")
  install(FILES "${CMAKE_BINARY_DIR}/doc/${readme}" DESTINATION ${CMAKE_INSTALL_DOCDIR})
endforeach()
install(FILES LICENSE CHANGELOG.md licenses/Terminus-OFL.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/200f6_paraboloid.toml DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The README's pictures, where its links look for them.
install(FILES docs/menu.png docs/table.png docs/graph.png docs/report.png docs/tester.png
  docs/star-test.png docs/star-charts.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES docs/workbench.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
