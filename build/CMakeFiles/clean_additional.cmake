# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "")
  file(REMOVE_RECURSE
  "log/CMakeFiles/qxd_log_autogen.dir/AutogenUsed.txt"
  "log/CMakeFiles/qxd_log_autogen.dir/ParseCache.txt"
  "log/qxd_log_autogen"
  "platform/CMakeFiles/qxd_platform_autogen.dir/AutogenUsed.txt"
  "platform/CMakeFiles/qxd_platform_autogen.dir/ParseCache.txt"
  "platform/qxd_platform_autogen"
  "tests/log/CMakeFiles/log_tests_autogen.dir/AutogenUsed.txt"
  "tests/log/CMakeFiles/log_tests_autogen.dir/ParseCache.txt"
  "tests/log/log_tests_autogen"
  "tests/platform/CMakeFiles/platform_tests_autogen.dir/AutogenUsed.txt"
  "tests/platform/CMakeFiles/platform_tests_autogen.dir/ParseCache.txt"
  "tests/platform/platform_tests_autogen"
  "tests/support/CMakeFiles/qxd_test_support_autogen.dir/AutogenUsed.txt"
  "tests/support/CMakeFiles/qxd_test_support_autogen.dir/ParseCache.txt"
  "tests/support/qxd_test_support_autogen"
  )
endif()
