# System DLLs that only some actions need (the downloads, the screen reader) are loaded at
# their first call instead of when the program starts: under Wine each one loaded at the
# start delays the window by milliseconds. cmake/delay-imports/<dll>.def lists the functions
# used, with the 32-bit build's stack sizes; a function used but not listed fails the link,
# and tools/check-imports.sh checks the listed ones against Windows 7's exports.
#   kestrel_delay_imports(TARGET dll...)   links TARGET to each DLL that way
function(kestrel_delay_imports target)
  foreach(dll IN LISTS ARGN)
    set(listed ${CMAKE_SOURCE_DIR}/cmake/delay-imports/${dll}.def)
    set(def ${CMAKE_BINARY_DIR}/delay-imports/${dll}.def)
    set(library ${CMAKE_BINARY_DIR}/delay-imports/lib${dll}-delay.a)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${listed})
    file(READ ${listed} text)
    set(kill_at --kill-at)  # the 32-bit symbols keep @N, the names in the DLL do not
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(REGEX REPLACE "@[0-9]+" "" text "${text}")
      set(kill_at "")
    endif()
    file(WRITE ${def} "${text}")
    execute_process(
      COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-delaylib ${library}
              --dllname ${dll}.dll ${kill_at}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}")
    endif()
    target_link_libraries(${target} PRIVATE ${library})
  endforeach()
endfunction()
