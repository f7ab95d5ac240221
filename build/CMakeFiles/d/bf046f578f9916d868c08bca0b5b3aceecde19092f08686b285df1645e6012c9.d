tests/platform/platform_tests_autogen/timestamp: \
  /work/main/tests/platform/CMakeLists.txt \
  /work/main/tests/platform/datetime_test.cpp \
  /work/main/tests/platform/text_test.cpp \
  /usr/bin/cmake
