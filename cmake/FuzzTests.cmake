# The fuzz targets (fuzz/) in the test suite when clang is there: fuzz_build
# makes the separate clang build in ${CMAKE_BINARY_DIR}/fuzz and writes the
# seeds; then each target runs OSTREL_FUZZ_SECONDS from an empty corpus with a
# fixed seed (and the kept regression inputs). A finding fails its test; the
# input is in fuzz/crashes/TARGET of the build folder.
option(OSTREL_FUZZ_TESTS "Run each fuzz target briefly in the test suite when clang is found" ON)
set(OSTREL_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs in the test suite")
find_program(OSTREL_CLANGXX NAMES clang++ clang++-14)

if(OSTREL_FUZZ_TESTS AND OSTREL_CLANGXX)
  set(fuzz_env FUZZ_BUILD_DIR=${CMAKE_BINARY_DIR}/fuzz CXX=${OSTREL_CLANGXX})
  set(fuzz_script ${CMAKE_SOURCE_DIR}/fuzz/run_fuzz.sh)
  add_test(NAME fuzz_build COMMAND ${CMAKE_COMMAND} -E env ${fuzz_env} bash ${fuzz_script} --build-only)
  set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP fuzz LABELS fuzz TIMEOUT 3600)
  foreach(target inspector wave regfile ninepin handoff cbl cliplist)
    add_test(NAME fuzz_${target} COMMAND ${CMAKE_COMMAND} -E env ${fuzz_env}
                                         bash ${fuzz_script} --no-build --fresh ${target} ${OSTREL_FUZZ_SECONDS})
    math(EXPR fuzz_timeout "${OSTREL_FUZZ_SECONDS} * 4 + 120")
    set_tests_properties(fuzz_${target} PROPERTIES FIXTURES_REQUIRED fuzz LABELS fuzz TIMEOUT ${fuzz_timeout})
  endforeach()
elseif(OSTREL_FUZZ_TESTS)
  message(STATUS "clang++ not found: the fuzz targets are left out of the tests")
endif()
