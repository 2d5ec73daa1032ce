# ov_library(<target> [DEPS <libs>...] [TEST_DEPS <libs>...] [BENCH_DEPS <libs>...]
#            [FUZZ_DEPS <libs>...])
#
# One static library per folder: every .cpp below the folder except tests/, bench/ and fuzz/ is a
# source. tests/*.cpp build one GoogleTest program <target>_tests, registered with CTest test by
# test; bench/*.cpp build <target>_bench.
#
# fuzz/<Name>.cpp is one fuzz entry: in namespace OV::FUZZ::<Name> it defines
#   int fuzzOne(const uint8_t* data, size_t size);          // one input, never throws
#   std::vector<std::vector<uint8_t>> seeds();               // inputs made by our own writers
# Every entry of every library goes into one replay program, bin/ov_fuzz_replay (CTest FuzzReplay),
# which runs each seed, every prefix of it and a few thousand seeded byte flips through its entry;
# under the sanitizer build (OV_SANITIZE) that is the CI's fuzzing. With OV_BUILD_FUZZERS on, each
# entry also builds as a libFuzzer program <target>_<Name>. They need clang:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DOV_BUILD_FUZZERS=ON \
#     -DOV_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
#     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
#   cmake --build build-fuzz --target ov_fuzz_replay ov_media_WaveFileFuzz
#   build-fuzz/bin/ov_fuzz_replay --write-seeds corpus      # corpus/<Name>/seed-<n>
#   build-fuzz/bin/ov_media_WaveFileFuzz corpus/WaveFileFuzz -max_total_time=600
# Headers are included from the repository root or from libs/ovlibs
# ("gp/Stream_GP.h", "synth/modules/Saturn_DSP.h").

# Warnings are errors where the CI builds set this (scripts/test): the tree builds without one.
option(OV_WERROR "Treat compiler warnings as errors" OFF)
if(OV_WERROR)
  add_compile_options(-Werror)
  # Under ThreadSanitizer GCC warns for every atomic_thread_fence it inlines, also the fences of
  # system headers (asio): a limit of the tool that stays a warning.
  if(OV_TSAN)
    add_compile_options(-Wno-error=tsan)
  endif()
  # With the sanitizers' checks inlined, GCC's flow-based warnings see paths that cannot run and warn
  # of them, in the standard library's own headers too (std::regex "maybe used uninitialised", a
  # vector's resize "exceeds maximum object size"). The optimised tree keeps these warnings as errors;
  # there they have no false alarms.
  if(OV_SANITIZE)
    add_compile_options(-Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-stringop-overread
      -Wno-array-bounds -Wno-restrict -Wno-free-nonheap-object -Wno-use-after-free -Wno-dangling-pointer)
  endif()
endif()

# ov_layer_target(<target> [FOLDER <dir>])
#
# Names a target of the library order: its link dependencies, and where FOLDER is given the files it
# owns, go into <build>/layers/Libraries.txt at the end of the configure step, which the layer test
# (testing/layers) holds against the order in testing/layers/LibraryOrder.txt. ov_library names its
# own targets; targets made with add_library or add_executable name themselves.
function(ov_layer_target name)
  cmake_parse_arguments(A "" "FOLDER" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY OV_LAYER_TARGETS ${name})
  if(A_FOLDER)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${A_FOLDER})
    set_property(GLOBAL PROPERTY OV_LAYER_FOLDER_${name} ${rel})
  endif()
endfunction()

# Lines "library <target> <folder or ->" and "dep <target> <linked target>" for every target named
# by ov_layer_target; imported targets (Qt, Boost, system libraries) are not ours and are left out.
function(ov_layer_write_libraries)
  get_property(targets GLOBAL PROPERTY OV_LAYER_TARGETS)
  set(text "")
  foreach(t IN LISTS targets)
    get_property(folder GLOBAL PROPERTY OV_LAYER_FOLDER_${t})
    if(NOT folder)
      set(folder "-")
    endif()
    string(APPEND text "library ${t} ${folder}\n")
  endforeach()
  foreach(t IN LISTS targets)
    get_target_property(links ${t} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(d IN LISTS links)
      if(NOT TARGET ${d})
        continue()
      endif()
      get_target_property(imported ${d} IMPORTED)
      if(NOT imported)
        string(APPEND text "dep ${t} ${d}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers/Libraries.txt "${text}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ov_layer_write_libraries)

# ov_tsan_test_sources(<test program> <sources variable>)
#
# The ThreadSanitizer tree runs only the suites that testing/tsan.d names for a test program, so there
# the program is built from the files that define those suites and the files that define no test at all
# (fixtures and helpers the others share); the rest would be compiled for nothing.
function(ov_tsan_test_sources program sources_var)
  set(list_file ${PROJECT_SOURCE_DIR}/testing/tsan.d/${program})
  if(NOT OV_TSAN OR NOT EXISTS ${list_file})
    return()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(READ ${list_file} suites)
  string(REGEX REPLACE "[ \t\r\n]" "" suites "${suites}")
  set(kept "")
  foreach(f IN LISTS ${sources_var})
    file(READ ${f} text)
    if(text MATCHES "(^|\n)TEST(_F|_P)?\\((${suites}),"
       OR NOT text MATCHES "(^|\n)(TYPED_)?TEST(_F|_P)?\\(")
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

function(ov_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;BENCH_DEPS;FUZZ_DEPS" ${ARGN})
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
  ov_layer_target(${name} FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/libs/ovlibs)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)

  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  ov_tsan_test_sources(${name}_tests test_sources)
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

  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  if(fuzz_sources)
    set_property(GLOBAL APPEND PROPERTY OV_FUZZ_SOURCES ${fuzz_sources})
    set_property(GLOBAL APPEND PROPERTY OV_FUZZ_LIBRARIES ${name} ${A_FUZZ_DEPS})
  endif()
  if(OV_BUILD_FUZZERS)
    foreach(fuzz_source IN LISTS fuzz_sources)
      get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
      set(fuzz_main ${CMAKE_CURRENT_BINARY_DIR}/fuzz/${fuzz_name}_main.cpp)
      file(CONFIGURE OUTPUT ${fuzz_main} CONTENT
"// Generated: the libFuzzer entry of ${fuzz_name}.
#include <cstddef>
#include <cstdint>
namespace OV::FUZZ::${fuzz_name} {
int fuzzOne(const uint8_t* data, size_t size);
}
extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return OV::FUZZ::${fuzz_name}::fuzzOne(data, size);
}
")
      add_executable(${name}_${fuzz_name} ${fuzz_source} ${fuzz_main})
      target_link_libraries(${name}_${fuzz_name} PRIVATE ${name} ${A_FUZZ_DEPS})
      target_link_options(${name}_${fuzz_name} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()

# The replay program of every fuzz entry, made once all libraries are known.
function(ov_fuzz_replay_program)
  get_property(sources GLOBAL PROPERTY OV_FUZZ_SOURCES)
  get_property(libraries GLOBAL PROPERTY OV_FUZZ_LIBRARIES)
  if(NOT sources)
    return()
  endif()
  list(REMOVE_DUPLICATES libraries)
  set(declarations "")
  set(rows "")
  foreach(source IN LISTS sources)
    get_filename_component(entry ${source} NAME_WE)
    string(APPEND declarations
      "namespace OV::FUZZ::${entry} {\nint fuzzOne(const uint8_t* data, size_t size);\n"
      "std::vector<std::vector<uint8_t>> seeds();\n}\n")
    string(APPEND rows "    {\"${entry}\", OV::FUZZ::${entry}::fuzzOne, OV::FUZZ::${entry}::seeds},\n")
  endforeach()
  set(table ${PROJECT_BINARY_DIR}/fuzz/FuzzEntries.cpp)
  file(CONFIGURE OUTPUT ${table} CONTENT
"// Generated: every fuzz entry of the tree.
#include \"testing/fuzz/FuzzReplay.h\"
${declarations}
namespace OV::FUZZ {
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
${rows}    };
    return all;
}
} // namespace OV::FUZZ
")
  add_executable(ov_fuzz_replay ${PROJECT_SOURCE_DIR}/testing/fuzz/FuzzReplay.cpp ${table} ${sources})
  target_include_directories(ov_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(ov_fuzz_replay PRIVATE ${libraries})
  # One test per entry, so that the entries replay side by side and each has its own time limit (a
  # sanitizer tree replays an entry many times slower).
  # The sanitizer trees run several times slower, and on a loaded machine slower again.
  set(timeout 300)
  if(OV_SANITIZE OR OV_TSAN)
    set(timeout 900)
  endif()
  foreach(source IN LISTS sources)
    get_filename_component(entry ${source} NAME_WE)
    add_test(NAME FuzzReplay.${entry} COMMAND ov_fuzz_replay --entry ${entry})
    set_tests_properties(FuzzReplay.${entry} PROPERTIES TIMEOUT ${timeout}
      ENVIRONMENT "OV_TEST_TMP=${PROJECT_BINARY_DIR}/test-tmp")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ov_fuzz_replay_program)

# Every test program of the tree (an executable whose name ends in "_tests"), in every folder, into
# `out`: for the settings made once all folders are read.
function(ov_test_programs out)
  ov_programs_ending("_tests" found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every executable of the tree whose name ends in `suffix`, into `out`.
function(ov_programs_ending suffix out)
  set(found)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(t MATCHES "${suffix}$" AND type STREQUAL "EXECUTABLE")
        list(APPEND found ${t})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Test programs check results, not speed: speed is the benchmarks' job, and they keep the tree's level.
# So the test programs' own files are not optimised, in every tree; the libraries they test keep the
# tree's level, so the code under test is the code the program and the benchmarks run, and it is what
# most tests spend their time on. In the optimised tree GCC takes about a quarter less time over the
# test files at -O0 than at -O1 (787 against 1,031 core-seconds), and the whole test run costs about a
# third of that back (1,500 against 1,414 core-seconds: the few tests that compute in the test file
# itself); in the sanitizer trees, with the checks inlined, GCC takes about 1.7 times as long over a
# batch of test files at -O1 as at -O0. The sanitizer tree's test files also leave out UBSan's dynamic
# type check (vptr), which wraps every call and member access through a polymorphic pointer and costs
# GCC up to a third of a batch's time; the libraries' own code keeps it (and the fuzz replay, which is
# not a test program).
function(ov_test_programs_optimise_less)
  ov_test_programs(programs)
  foreach(t IN LISTS programs)
    target_compile_options(${t} PRIVATE -O0)
    if(OV_SANITIZE)
      target_compile_options(${t} PRIVATE -fno-sanitize=vptr)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ov_test_programs_optimise_less)
