# qxd_library(NAME DEPS...) makes one static library from every .cpp of the
# calling folder (sub-folders included), with the repository root as include root.
function(qxd_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# qxd_test(NAME DEPS...) makes one GoogleTest program from every .cpp of the
# calling folder and its sub-folders, except a sub-folder with a CMakeLists.txt
# of its own (it makes its own program), and registers its tests with CTest.
function(qxd_test name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(sub ${list} DIRECTORY)
    string(LENGTH "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/" length)
    set(kept)
    foreach(source ${sources})
      string(SUBSTRING "${source}" 0 ${length} head)
      if(NOT head STREQUAL "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qxd_test_support ${ARGN} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    TEST_PREFIX "${name}.")
endfunction()

# qxd_subfolders() adds every sub-folder of the calling folder that has a
# CMakeLists.txt; names listed in FIRST come before the others.
function(qxd_subfolders)
  cmake_parse_arguments(arg "" "" "FIRST" ${ARGN})
  foreach(first ${arg_FIRST})
    add_subdirectory(${first})
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT child IN_LIST arg_FIRST)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
