# The libraries a Windows build of the Qt program links, built for mingw-w64:
# today Qt 6 for Windows. scripts/windows-deps.sh finds or makes each one and
# hands its prefix in; a further library (say libcurl) gets its prefix here too.
#
#   ZENTREL_QT_WINDOWS  the prefix of Qt 6 for Windows (cache variable or
#                       environment variable of that name)
#   QT_HOST_PATH        Qt's host tools (moc, rcc, uic): Debian's qt6-base-dev-tools
set(ZENTREL_QT_WINDOWS "$ENV{ZENTREL_QT_WINDOWS}" CACHE PATH "Qt 6 for Windows (an installed prefix)")
if(NOT ZENTREL_QT_WINDOWS OR NOT EXISTS "${ZENTREL_QT_WINDOWS}/lib/cmake/Qt6/Qt6Config.cmake")
  message(FATAL_ERROR "No Qt 6 for Windows at ZENTREL_QT_WINDOWS='${ZENTREL_QT_WINDOWS}'. "
    "scripts/windows-deps.sh finds or makes one and prints its prefix.")
endif()
set(QT_HOST_PATH /usr CACHE PATH "Qt host tools (Debian: qt6-base-dev-tools)")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Qt host tools' CMake files")

# The toolchain searches the mingw sysroot only; each prefix joins it.
set(zentrel_windows_prefixes ${ZENTREL_QT_WINDOWS})
list(APPEND CMAKE_FIND_ROOT_PATH ${zentrel_windows_prefixes})
list(APPEND CMAKE_PREFIX_PATH ${zentrel_windows_prefixes})

# Where the DLLs the programs need at run time are (the deployment and the
# tests under Wine copy them from here): Qt's bin/ also holds the mingw runtime.
set(ZENTREL_WINDOWS_DLL_DIRS ${ZENTREL_QT_WINDOWS}/bin)
set(ZENTREL_WINDOWS_PLUGIN_DIR ${ZENTREL_QT_WINDOWS}/plugins)
