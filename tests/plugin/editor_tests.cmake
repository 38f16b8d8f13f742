# The editor side of the plug-in: page loader, payload writers, request readers.
add_executable(tl_editor_unit_tests
  ${CMAKE_CURRENT_LIST_DIR}/editor_page_loader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_payloads_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_requests_test.cpp)
target_link_libraries(tl_editor_unit_tests PRIVATE tl_plugin_editor tl_warnings nlohmann_json::nlohmann_json
  GTest::gtest_main)
gtest_discover_tests(tl_editor_unit_tests DISCOVERY_TIMEOUT 60)
