# The layers below the options window have no widgets: none of them links
# Qt Widgets or Gui, directly or through another of our libraries, and none
# of their files includes a header of the options window or of Qt Widgets.
# The core in src/app, which the tests run without a window, has no widgets
# either. Checked when CMake configures, so that a build never starts on a
# broken layering.

# Our libraries target links, directly and through our other libraries.
function(zentrel_linked_closure target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^zentrel_" AND TARGET ${current})
      get_target_property(links ${current} LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails when a file includes a widget, or (unless allowed) the options window.
function(zentrel_check_includes target files options_allowed)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if((line MATCHES "\"options/" AND NOT options_allowed) OR line MATCHES "<Qt(Widgets|Gui)/"
         OR line MATCHES "<Q(Widget|Dialog|MessageBox|Application|GuiApplication|SystemTrayIcon)>")
        message(FATAL_ERROR "${target}: ${file} includes a widget or the options window: ${line}")
      endif()
    endforeach()
  endforeach()
endfunction()

# zentrel_require_widget_free(<target>... [ABOVE_OPTIONS])
# Checks the files of each target's folder. ABOVE_OPTIONS is for src/app,
# which holds windows as well and sits above the options window: only the
# target's sources and their headers are checked, and they may use the
# window's plain headers (its widgets would not compile there).
function(zentrel_require_widget_free)
  cmake_parse_arguments(W "ABOVE_OPTIONS" "" "" ${ARGN})
  foreach(target ${W_UNPARSED_ARGUMENTS})
    zentrel_linked_closure(${target} linked)
    foreach(forbidden Qt6::Widgets Qt6::Gui)
      if(forbidden IN_LIST linked)
        message(FATAL_ERROR "${target} links ${forbidden}: the layers below the options window have no widgets")
      endif()
    endforeach()
    get_target_property(dir ${target} SOURCE_DIR)
    if(W_ABOVE_OPTIONS)
      get_target_property(sources ${target} SOURCES)
      set(files)
      foreach(source ${sources})
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
        string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
        list(APPEND files ${source})
        if(EXISTS ${header})
          list(APPEND files ${header})
        endif()
      endforeach()
    else()
      file(GLOB files ${dir}/*.h ${dir}/*.cpp)
    endif()
    zentrel_check_includes(${target} "${files}" ${W_ABOVE_OPTIONS})
  endforeach()
endfunction()
