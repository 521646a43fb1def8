# The program's icon at the usual sizes of the hicolor theme, all made from
# the one drawing data/icons/zentrel.svg with rsvg-convert (librsvg2-bin).
# They land in <build>/icons/hicolor/<n>x<n>/apps/zentrel.png, the layout the
# package installs, and are compiled into the program as :/icons/hicolor/...
set(ZENTREL_ICON_SOURCE ${CMAKE_SOURCE_DIR}/data/icons/zentrel.svg)
set(ZENTREL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZENTREL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

find_program(ZENTREL_RSVG_CONVERT rsvg-convert)
if(NOT ZENTREL_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing (Debian: librsvg2-bin; scripts/setup.sh installs it)")
endif()

# The drawn sizes as <build>/icons/hicolor/<n>x<n>/apps/zentrel.png.
function(zentrel_icon_pngs out)
  set(pngs)
  foreach(size ${ZENTREL_ICON_SIZES})
    list(APPEND pngs ${ZENTREL_ICON_DIR}/hicolor/${size}x${size}/apps/zentrel.png)
  endforeach()
  set(${out} ${pngs} PARENT_SCOPE)
endfunction()

# Adds the icon files to target's resources, making them first.
function(zentrel_add_icons target)
  set(pngs)
  foreach(size ${ZENTREL_ICON_SIZES})
    set(folder ${ZENTREL_ICON_DIR}/hicolor/${size}x${size}/apps)
    add_custom_command(OUTPUT ${folder}/zentrel.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${ZENTREL_RSVG_CONVERT} --width ${size} --height ${size}
              --output ${folder}/zentrel.png ${ZENTREL_ICON_SOURCE}
      DEPENDS ${ZENTREL_ICON_SOURCE}
      COMMENT "Drawing the ${size}x${size} icon"
      VERBATIM)
    list(APPEND pngs ${folder}/zentrel.png)
  endforeach()
  qt_add_resources(${target} zentrel_icons PREFIX /icons BASE ${ZENTREL_ICON_DIR} FILES ${pngs})
endfunction()

# Windows: the sizes packed into one .ico, and a resource with it and the
# version, so that Explorer and the Start menu show the program's icon.
function(zentrel_add_windows_resource target)
  zentrel_icon_pngs(pngs)
  set(zentrel_ico ${ZENTREL_ICON_DIR}/zentrel.ico)
  add_custom_command(OUTPUT ${zentrel_ico}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/cmake/png2ico.py ${zentrel_ico} ${pngs}
    DEPENDS ${pngs} ${CMAKE_SOURCE_DIR}/cmake/png2ico.py
    COMMENT "Packing the icon for Windows"
    VERBATIM)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/zentrel.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${zentrel_ico})
  target_sources(${target} PRIVATE ${rc})
endfunction()
