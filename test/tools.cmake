# Command-line tools built with the tests.

# html5lib-check FILE.dat...: runs html5lib tree-construction files and reports failing cases.
add_executable(html5lib-check
  "${CMAKE_SOURCE_DIR}/test/conformance/html/check/html5lib_check.cpp"
  "${CMAKE_SOURCE_DIR}/test/conformance/html/html5lib_tree.cpp")
target_link_libraries(html5lib-check PRIVATE parvane_html)

file(GLOB html5lib_tree_files "${PARVANE_TEST_DATA_DIR}/conformance/html5lib/tree-construction/*.dat")
if(html5lib_tree_files)
  add_test(NAME html5lib_check_tree_construction
           COMMAND html5lib-check
                   --known-failures "${CMAKE_SOURCE_DIR}/test/conformance/html/known_failures.txt"
                   ${html5lib_tree_files})
endif()

# value-check: the verdict of the value check on each declaration it is given, for the
# comparison with Chromium in test/values/supports_check.js.
add_executable(value-check "${CMAKE_SOURCE_DIR}/test/values/value_check_tool.cpp")
target_link_libraries(value-check PRIVATE parvane_css)

# A libcurl too old to be used, for the test that it is refused.
add_library(fake_old_libcurl MODULE "${CMAKE_SOURCE_DIR}/test/fake_libcurl/old_libcurl.cpp")
target_include_directories(fake_old_libcurl PRIVATE ${CURL_INCLUDE_DIRS})
if(TARGET test_inline)
  add_dependencies(test_inline fake_old_libcurl)
  target_compile_definitions(test_inline PRIVATE
                             PARVANE_OLD_LIBCURL="$<TARGET_FILE:fake_old_libcurl>")
endif()
