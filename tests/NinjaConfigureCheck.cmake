# The build also configures with Ninja, which refuses two build steps that make the same file
# (Makefiles let the second overwrite the first without a word). Configures SOURCE with the
# toolchain file TOOLCHAIN into WORK and has Ninja read the whole build plan without running
# it (cmake -P, with SOURCE, TOOLCHAIN, WORK).
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja
                        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring with Ninja failed:\n${output}")
endif()
execute_process(COMMAND ninja -C ${WORK} -n
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "ninja: [^\n]*" complaints "${output}")
  list(JOIN complaints "\n" complaints)
  message(FATAL_ERROR "Ninja refuses the build plan:\n${complaints}")
endif()
file(REMOVE_RECURSE ${WORK})
