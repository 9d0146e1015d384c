# Settings of the Windows build, before any target: every program, the
# build-time tools among them (they run under Wine during the build), carries
# its C++ runtime inside, so that it needs no DLL but the system's and those
# shipped beside it.
add_link_options(-static)
# Windows' own headers without their min/max macros and rarely used parts;
# the wide calls.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
# localtime_r and gmtime_r, as on POSIX.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# GCC 12 warns of an overlap in std::string's "text" + string&& at -O2 and
# above that cannot happen (GCC bug 105329, mended in GCC 13); the Linux
# release build with the same compiler shows it too.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
