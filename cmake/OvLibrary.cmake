# ov_library(<target> [DEPS <libs>...] [TEST_DEPS <libs>...] [BENCH_DEPS <libs>...])
#
# One static library per folder: every .cpp below the folder except tests/ and
# bench/ is a source. tests/*.cpp build one GoogleTest program <target>_tests,
# registered with CTest test by test; bench/*.cpp build <target>_bench;
# fuzz/*.cpp build one libFuzzer program each when OV_BUILD_FUZZERS is on. They
# need clang:
#   CXX=clang++ cmake -S . -B build-fuzz -DOV_BUILD_FUZZERS=ON -DOV_BUILD_BENCHMARKS=OFF \
#     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
# Headers are included from the repository root or from libs/ovlibs
# ("gp/Stream_GP.h", "synth/modules/Saturn_DSP.h").
function(ov_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;BENCH_DEPS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # A subfolder with a CMakeLists.txt of its own is another library (abFramework/host,
  # ov-sound/tools/SoundConverter): its sources are not this one's.
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(nested_dirs "")
  foreach(l IN LISTS nested_lists)
    get_filename_component(d ${l} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${d})
    list(APPEND nested_dirs ${rel})
  endforeach()
  set(sources "")
  foreach(f IN LISTS all_sources)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    set(nested OFF)
    foreach(d IN LISTS nested_dirs)
      string(FIND "${rel}" "${d}/" at)
      if(at EQUAL 0)
        set(nested ON)
      endif()
    endforeach()
    if(NOT nested AND NOT rel MATCHES "^(tests|bench|fuzz)/")
      list(APPEND sources ${f})
    endif()
  endforeach()
  if(NOT sources)
    # A library whose first sources are still to come builds as an empty archive.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/libs/ovlibs)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)

  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      OV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      OV_SHARE_DIR="${OV_SHARE_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "OV_TEST_TMP=${PROJECT_BINARY_DIR}/test-tmp")
  endif()

  file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(bench_sources AND OV_BUILD_BENCHMARKS)
    add_executable(${name}_bench ${bench_sources})
    target_link_libraries(${name}_bench PRIVATE ${name} ${A_BENCH_DEPS} ov_allocation_counter benchmark::benchmark_main)
  endif()

  if(OV_BUILD_FUZZERS)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(fuzz_source IN LISTS fuzz_sources)
      get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
      add_executable(${name}_${fuzz_name} ${fuzz_source})
      target_link_libraries(${name}_${fuzz_name} PRIVATE ${name})
      target_link_options(${name}_${fuzz_name} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()
