# Warnings for our own targets only; third-party headers come in as system includes.
# ZENTREL_WERROR makes them errors, so that CI keeps the build free of them.
function(zentrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-missing-field-initializers)
  if(ZENTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
