# Builds one target of the build tree and checks how it ends: cmake -DBINARY_DIR=<build>
# -DTARGET=<target> -DEXPECT=<pass|fail> [-DMESSAGE=<regex the failure must show>] -P this file.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "pass" AND NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} should compile:\n${output}")
elseif(EXPECT STREQUAL "fail")
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} compiled, yet it includes a higher layer")
  elseif(NOT output MATCHES "${MESSAGE}")
    message(FATAL_ERROR "${TARGET} failed, but not for the higher layer's header:\n${output}")
  endif()
endif()
message(STATUS "${TARGET}: as expected (${EXPECT})")
