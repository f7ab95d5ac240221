platform/qxd_platform_autogen/timestamp: \
  /work/main/platform/CMakeLists.txt \
  /work/main/platform/clock.cpp \
  /work/main/platform/clock.h \
  /work/main/platform/datetime.cpp \
  /work/main/platform/datetime.h \
  /work/main/platform/error.cpp \
  /work/main/platform/error.h \
  /work/main/platform/qt_dialogs.cpp \
  /work/main/platform/text.cpp \
  /work/main/platform/text.h \
  /usr/bin/cmake
