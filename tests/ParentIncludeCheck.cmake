# No source reaches another folder by "..": an include relative to the including file is
# found before the target's include roots, so "../app/MainForm.h" would slip past the floors.
# Every #include whose path has a ".." part is named with its file and line
# (cmake -P, with ROOT: the folder whose sources are read; its build outputs are left out).
cmake_policy(SET CMP0009 NEW)  # links are not followed: the build's include roots are links
file(GLOB sources RELATIVE ${ROOT} ${ROOT}/*.c ${ROOT}/*.cpp ${ROOT}/*.h ${ROOT}/*.rc)
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
list(REMOVE_ITEM folders build artifacts dist .git)
foreach(folder ${folders})
  if(IS_DIRECTORY ${ROOT}/${folder})
    file(GLOB_RECURSE inside RELATIVE ${ROOT} ${ROOT}/${folder}/*.c ${ROOT}/${folder}/*.cpp
         ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.rc)
    list(APPEND sources ${inside})
  endif()
endforeach()
set(found "")
foreach(source ${sources})
  file(READ ${ROOT}/${source} text)
  # Each match is looked up from where the last one ended, for its line number.
  set(rest "\n${text}")
  set(line 0)
  while(rest MATCHES "\n([ \t]*#[ \t]*include[ \t]*[\"<]([^\">\n]*/)?\\.\\.[/\">][^\n]*)")
    set(include "${CMAKE_MATCH_1}")
    string(FIND "${rest}" "\n${include}" at)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks lines)
    math(EXPR line "${line} + ${lines} + 1")
    string(LENGTH "\n${include}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(APPEND found "${source}:${line}: ${include}\n")
  endwhile()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of their folder by \"..\" (include from the top "
                      "instead, e.g. \"disklib/device/DiskDevice.h\"):\n${found}")
endif()
