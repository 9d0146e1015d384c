# The Windows programs' own parts, after they are defined: the resources
# (a UTF-8 manifest so that every name reaches the file calls whatever the
# code page, the version, the icon), the window program as a GUI program, and
# the server's sockets.
configure_file(data/windows/foucault.manifest "${CMAKE_BINARY_DIR}/generated/foucault.manifest" @ONLY)
set(FOUCAULT_RC_MANIFEST "${CMAKE_BINARY_DIR}/generated/foucault.manifest")
set(FOUCAULT_WINDOWS_ICON "" CACHE FILEPATH "The programs' .ico (scripts/build-windows.sh makes it)")

function(foucault_windows_resources target description)
  set(FOUCAULT_RC_NAME ${target})
  set(FOUCAULT_RC_DESCRIPTION "${description}")
  set(FOUCAULT_RC_ICON "")
  if(FOUCAULT_WINDOWS_ICON)
    set(FOUCAULT_RC_ICON "1 ICON \"${FOUCAULT_WINDOWS_ICON}\"")
  endif()
  set(rc "${CMAKE_BINARY_DIR}/generated/${target}.rc")
  configure_file("${CMAKE_SOURCE_DIR}/data/windows/program.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()

foucault_windows_resources(foucault-headless "Foucault test reduction, headless runner")
foucault_windows_resources(foucault-report "Foucault test reduction, reports of a mirror notebook")
if(TARGET foucault)
  foucault_windows_resources(foucault "Foucault knife-edge test reduction")
  set_target_properties(foucault PROPERTIES WIN32_EXECUTABLE ON)
endif()
if(TARGET foucault-report-serve)
  foucault_windows_resources(foucault-report-serve "Foucault test reduction, the workbench's server")
endif()

# Winsock, for a program that serves pages (cpp-httplib's header is in the
# prefix): link foucault_sockets.
add_library(foucault_sockets INTERFACE)
target_link_libraries(foucault_sockets INTERFACE ws2_32)
