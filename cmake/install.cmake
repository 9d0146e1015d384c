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

install(FILES LICENSE CHANGELOG.md README.md README.fr.md licenses/Terminus-OFL.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures, where its links look for them.
install(FILES docs/menu.png docs/table.png docs/graph.png docs/report.png docs/tester.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
