# How long each slow test takes (testing/costs/<tree>.txt, for the normal, the sanitizer and the
# ThreadSanitizer tree), as CTest's COST of the test: a parallel run starts the costliest tests first, so
# that the slow program and sweep tests do not start last and end the run minutes after the others.
# CTest keeps its own cost file of a tree's earlier runs, but a fresh clone has none, and that file
# cannot hold a test whose name has a blank (every value-parameterised test: "Name  # GetParam() = ...").
#
# A list's line is "<test name> <seconds>"; @TREE@ in a name stands for the build tree, which a test
# whose value is a path of the tree (a factory sound's file) holds in its name. A test the list does not
# name keeps CTest's own cost, as does a list's test that the tree no longer has.
function(ov_test_costs)
  if(OV_SANITIZE)
    set(tree asan)
  elseif(OV_TSAN)
    set(tree tsan)
  else()
    set(tree normal)
  endif()
  set(list ${PROJECT_SOURCE_DIR}/testing/costs/${tree}.txt)
  if(NOT EXISTS ${list})
    return()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} lines)
  set(text "# Generated from testing/costs/${tree}.txt (cmake/OvTestCosts.cmake).\n")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(.+) ([0-9]+(\\.[0-9]+)?)$")
      continue()
    endif()
    string(REPLACE "@TREE@" "${PROJECT_BINARY_DIR}" name "${CMAKE_MATCH_1}")
    set(cost ${CMAKE_MATCH_2})
    # The tests of this folder (the fuzz entries) are added before a test include file runs: they take
    # their cost here.
    if(TEST "${name}")
      set_tests_properties("${name}" PROPERTIES COST ${cost})
    else()
      string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES COST ${cost})\n")
    endif()
  endforeach()
  set(include_file ${PROJECT_BINARY_DIR}/test-costs.cmake)
  ov_unity_write(${include_file} "${text}")
  # The discovered tests of a folder are defined by its test include files, in the order they were
  # added: the costs come after them. (Under CTest, setting a property of a test no folder defines does
  # nothing.)
  ov_test_programs(programs)
  set(dirs "")
  foreach(t IN LISTS programs)
    get_target_property(dir ${t} SOURCE_DIR)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    set_property(DIRECTORY ${dir} APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ov_test_costs)
