# The editor side of the plug-in: page loader, payload writers, request readers,
# and the plug-in's editor conversation through the host interface.
tl_add_gtest(tl_editor_unit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/editor_page_loader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_payloads_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_requests_test.cpp
  LIBRARIES tl_plugin_editor nlohmann_json::nlohmann_json)

tl_add_gtest(tl_editor_plugin_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/editor_open_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_page_requests_test.cpp
  LIBRARIES tl_plugin)

# The scripts of a real editor opening, for the page's browser tests:
# <build>/page-fixtures/editor-*.json. Only native builds have those tests.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_executable(tl_editor_fixture_writer ${CMAKE_CURRENT_LIST_DIR}/editor_fixture_writer.cpp)
target_link_libraries(tl_editor_fixture_writer PRIVATE tl_plugin tl_warnings)
set(TL_PAGE_FIXTURES ${CMAKE_BINARY_DIR}/page-fixtures)
add_custom_command(
  OUTPUT ${TL_PAGE_FIXTURES}/editor-open.json ${TL_PAGE_FIXTURES}/editor-frame.json
         ${TL_PAGE_FIXTURES}/editor-eq.json ${TL_PAGE_FIXTURES}/editor-names.json
  COMMAND tl_editor_fixture_writer ${TL_PAGE_FIXTURES}
  DEPENDS tl_editor_fixture_writer
  COMMENT "Recording the editor's opening scripts for the page tests"
  VERBATIM)
add_custom_target(tl_page_fixtures ALL
  DEPENDS ${TL_PAGE_FIXTURES}/editor-open.json ${TL_PAGE_FIXTURES}/editor-frame.json
          ${TL_PAGE_FIXTURES}/editor-eq.json ${TL_PAGE_FIXTURES}/editor-names.json)
