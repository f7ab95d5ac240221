# Run by CPack after the packages are written (CPACK_POST_BUILD_SCRIPTS).
foreach(file ${CPACK_PACKAGE_FILES})
  if(file MATCHES "\\.ddeb$")
    execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/repair_dbgsym.sh ${file} ${CPACK_PACKAGE_NAME}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "the debug-symbol package ${file} could not be repaired")
    endif()
  endif()
endforeach()
