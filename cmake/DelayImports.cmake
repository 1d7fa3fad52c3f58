# System DLLs that only some actions need (the downloads, the screen reader) are loaded at
# their first call instead of when the program starts: under Wine each one loaded at the
# start delays the window by milliseconds. cmake/delay-imports/<dll>.def lists the functions
# used; a function used but not listed fails the link, and tools/check-imports.sh checks the
# listed ones against Windows 7's exports.
#   kestrel_delay_imports(TARGET dll...)   links TARGET to each DLL that way
function(kestrel_delay_imports target)
  # binutils' dlltool makes broken delay-load stubs for 32-bit x86 (the first call jumps to
  # address 0; the 32-bit suites found it): the 32-bit build imports these DLLs as usual.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_libraries(${target} PRIVATE ${ARGN})
    return()
  endif()
  foreach(dll IN LISTS ARGN)
    set(listed ${CMAKE_SOURCE_DIR}/cmake/delay-imports/${dll}.def)
    set(library ${CMAKE_BINARY_DIR}/delay-imports/lib${dll}-delay.a)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${listed})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/delay-imports)
    execute_process(
      COMMAND ${CMAKE_DLLTOOL} --input-def ${listed} --output-delaylib ${library}
              --dllname ${dll}.dll
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}")
    endif()
    target_link_libraries(${target} PRIVATE ${library})
  endforeach()
endfunction()
