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
