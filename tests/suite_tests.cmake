# Writes the CTest tests of a test program whose cases run a suite to a
# process: one test "<program>:<suite>.*" for each suite it lists (two
# programs may hold suites of one name), run as --gtest_filter=<suite>.*,
# with the properties given.
# Run after the program is linked, as:
#   cmake -DEXECUTABLE=<program> -DEXECUTOR=<launcher or empty> -DWORKING_DIR=<folder>
#         -DPROPERTIES=<list> -DOUTPUT=<file> -P suite_tests.cmake
execute_process(COMMAND ${EXECUTOR} ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIR}
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# Each bracketed, so that no character of a name or path is taken for CMake's.
set(executor "")
foreach(word ${EXECUTOR})
  string(APPEND executor " [==[${word}]==]")
endforeach()
set(properties "")
foreach(word ${PROPERTIES})
  string(APPEND properties " [==[${word}]==]")
endforeach()

# A suite's line is its name and a dot, at the start of the line (a typed
# suite's is followed by a comment); its cases' lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
get_filename_component(program ${EXECUTABLE} NAME)
set(script "")
foreach(line ${lines})
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(filter "${CMAKE_MATCH_1}.*")
    set(test "${program}:${filter}")
    string(APPEND script "add_test([==[${test}]==]${executor} [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]${properties})\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${script}")
