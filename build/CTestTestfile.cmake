# CMake generated Testfile for 
# Source directory: /work/main
# Build directory: /work/main/build
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("platform")
subdirs("jet")
subdirs("unlha")
subdirs("log")
subdirs("settings")
subdirs("sys")
subdirs("db")
subdirs("net")
subdirs("forms")
subdirs("engine")
subdirs("app")
subdirs("suite")
subdirs("tests")
