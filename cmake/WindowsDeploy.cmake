# What "cmake --install" puts into the folder a Windows user gets; the
# portable zip and the installer both hold it (scripts/package-windows.sh):
#   zentrel.exe, zentrel-cli.exe, vorlane-sim.exe
#   Qt6Core, Qt6Gui, Qt6Widgets, Qt6Network .dll and the plugins they load:
#     platforms/qwindows.dll, tls/qschannelbackend.dll, styles/qwindowsvistastyle.dll
#   the mingw runtime: libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll
#   README.md, LICENSES/ (Zentrel, Qt, the mingw runtime)
# The DLLs come from the prefixes cmake/WindowsDependencies.cmake found.
install(TARGETS zentrel zentrel-cli vorlane-sim RUNTIME DESTINATION .)

set(zentrel_windows_dlls
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
set(zentrel_windows_plugins
  platforms/qwindows.dll tls/qschannelbackend.dll styles/qwindowsvistastyle.dll)

foreach(dll ${zentrel_windows_dlls})
  find_file(zentrel_dll_${dll} ${dll} PATHS ${ZENTREL_WINDOWS_DLL_DIRS} NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH)
  if(NOT zentrel_dll_${dll})
    message(FATAL_ERROR "${dll} is not in ${ZENTREL_WINDOWS_DLL_DIRS}")
  endif()
  install(FILES ${zentrel_dll_${dll}} DESTINATION .)
endforeach()
foreach(plugin ${zentrel_windows_plugins})
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${ZENTREL_WINDOWS_PLUGIN_DIR}/${plugin} DESTINATION ${folder})
endforeach()

# The licences: Zentrel's notice; Qt's (Debian's copyright file of the very
# qt6-base source the DLLs were built from, with the LGPL and GPL texts it
# points to); the mingw runtime's (GCC's runtime library exception, winpthreads).
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/data/windows/copyright.txt DESTINATION LICENSES
        RENAME Zentrel.txt)
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION LICENSES RENAME Qt.txt)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION LICENSES RENAME LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION LICENSES RENAME GPL-3.txt)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION LICENSES
        RENAME mingw-w64-gcc-runtime.txt)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION LICENSES
        RENAME mingw-w64-winpthreads.txt)
