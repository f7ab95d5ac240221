tests/support/qxd_test_support_autogen/timestamp: \
  /work/main/tests/support/CMakeLists.txt \
  /work/main/tests/support/fake_clock.cpp \
  /work/main/tests/support/fake_clock.h \
  /work/main/tests/support/scripted_dialogs.cpp \
  /work/main/tests/support/scripted_dialogs.h \
  /work/main/tests/support/temp_dir.cpp \
  /work/main/tests/support/temp_dir.h \
  /work/main/tests/support/test_main.cpp \
  /usr/bin/cmake
