# Under a sanitizer: one last test that fails when any process of the run
# wrote a report (tests/sanitizer_reports.sh), after every other test.

if(NOT (OSTREL_SANITIZE_ADDRESS OR OSTREL_SANITIZE_THREAD))
  return()
endif()

function(ostrel_collect_tests dir out)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    ostrel_collect_tests(${sub} sub_tests)
    list(APPEND tests ${sub_tests})
  endforeach()
  set(${out} ${tests} PARENT_SCOPE)
endfunction()

ostrel_collect_tests(${PROJECT_SOURCE_DIR} all_tests)
add_test(NAME sanitizer_reports COMMAND bash ${PROJECT_SOURCE_DIR}/tests/sanitizer_reports.sh ${OSTREL_SANITIZER_REPORTS})
set_tests_properties(sanitizer_reports PROPERTIES DEPENDS "${all_tests}" RUN_SERIAL TRUE)
