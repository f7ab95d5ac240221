# Fuzz targets (libFuzzer). With -DQXD_FUZZ=ON, in a clang build, everything is
# compiled for fuzzing with AddressSanitizer, and every tests/<folder>/fuzz_*.cc
# becomes a program of the same name in the runtime folder. A target names the
# libraries it links with one qxd_fuzz_links line below; scripts/fuzz.sh builds
# and runs the targets listed in <build>/fuzz_targets.txt.
option(QXD_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(QXD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QXD_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

# qxd_fuzz_links(fuzz_<name> LIBS...): the libraries the target of fuzz_<name>.cc links.
function(qxd_fuzz_links name)
  set_property(GLOBAL PROPERTY QXD_FUZZ_LINKS_${name} ${ARGN})
endfunction()

qxd_fuzz_links(fuzz_lzh_archive qxd_sys qxd_unlha_core qxd_lzhwrite)
qxd_fuzz_links(fuzz_config qxd_settings)
qxd_fuzz_links(fuzz_secrets qxd_settings)
qxd_fuzz_links(fuzz_hive_path qxd_settings)
qxd_fuzz_links(fuzz_listing qxd_net)

# Called once every library exists (at the end of the top-level CMakeLists.txt).
function(qxd_add_fuzzers)
  if(NOT QXD_FUZZ)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*/fuzz_*.cc)
  set(names)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    get_property(links GLOBAL PROPERTY QXD_FUZZ_LINKS_${name})
    if(NOT links)
      message(FATAL_ERROR "${source}: add qxd_fuzz_links(${name} ...) to cmake/qxd_fuzz.cmake")
    endif()
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${links})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    list(APPEND names ${name})
  endforeach()
  list(JOIN names "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${text}\n")
endfunction()
