# One floor of the build: with a target's include roots, ALLOWED must be found and FORBIDDEN
# must not (cmake -P, with COMPILER, INCLUDES separated by "|", ALLOWED, FORBIDDEN, WORK).
file(MAKE_DIRECTORY ${WORK})
set(probe ${WORK}/probe.cpp)
file(WRITE ${probe} "#if !__has_include(\"${ALLOWED}\")\n#error ${ALLOWED} is out of reach\n#endif\n"
                    "#if __has_include(\"${FORBIDDEN}\")\n#error ${FORBIDDEN} is within reach\n#endif\n")
string(REPLACE "|" ";" roots "${INCLUDES}")
set(flags "")
foreach(root ${roots})
  list(APPEND flags -I${root})
endforeach()
execute_process(COMMAND ${COMPILER} -E ${flags} ${probe} -o ${WORK}/probe.i
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${errors}")
endif()
