# A Windows build without Qt: the plain C++ pieces of the link to Vorlane, the
# Windows vorlane-sim and their tests (run under Wine by scripts/test-windows.sh).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "ZENTREL_QT=OFF builds only the Win32 pieces: use cmake/toolchain-mingw64.cmake")
endif()

# Linked statically, so that the programs run without the compiler's DLLs.
add_link_options(-static)

# Every program in bin/, so that the tests find their second processes beside them.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_subdirectory(src/link)
add_subdirectory(src/platform/win32)
add_subdirectory(tools/vorlane-sim/win32)

if(ZENTREL_BUILD_TESTS)
  enable_testing()
  # GoogleTest from its sources (Debian: googletest), built with the cross compiler.
  set(ZENTREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZENTREL_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/win32)
endif()
