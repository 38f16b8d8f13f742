add_executable(tl_editor_parts_tests
  ${CMAKE_CURRENT_LIST_DIR}/editor_base64_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_scripts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_page_message_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_recording_web_view_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_fuzz_test.cpp)
target_link_libraries(tl_editor_parts_tests PRIVATE tl_editor_parts tl_warnings GTest::gtest_main)
gtest_discover_tests(tl_editor_parts_tests)
