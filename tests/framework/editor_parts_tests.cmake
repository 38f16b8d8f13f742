tl_add_gtest(tl_editor_parts_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/editor_base64_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_scripts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_page_message_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_recording_web_view_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_fuzz_test.cpp
  LIBRARIES tl_editor_parts)
