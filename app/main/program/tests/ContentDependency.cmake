# Run by CTest: a build of the `halvion` target alone (what scripts/run builds) makes the factory table
# archive, the factory sounds and the default sound, as ninja's graph of that target shows: their recipes
# are among its inputs. Arguments: -DNINJA=<ninja> -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>.
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t inputs halvion
                OUTPUT_VARIABLE inputs ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ninja -t inputs halvion failed (${status}): ${errors}")
endif()
file(GLOB sounds RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/resources/factory/sounds/*/*.txt)
file(GLOB defaults RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/resources/factory/default/*.txt)
list(LENGTH sounds soundCount)
list(LENGTH defaults defaultCount)
if(soundCount EQUAL 0 OR defaultCount EQUAL 0)
  message(FATAL_ERROR "no factory sound recipes below ${SOURCE_DIR}/resources/factory")
endif()
foreach(needed ${sounds} ${defaults} resources/tables)
  string(FIND "${inputs}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "building halvion alone does not make what ${needed} describes")
  endif()
endforeach()
message(STATUS "halvion builds ${soundCount} factory sounds and ${defaultCount} default sound")
