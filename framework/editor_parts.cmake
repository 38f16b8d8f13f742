# Editor building blocks with no dependency on the rest of the framework:
# base64, the web view interface and its recording stand-in, the script calls
# sent to the page and the parser of the page's messages.
add_library(tl_editor_parts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_scripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recording_web_view.cpp)
# Headers are included as "framework/<name>.h".
target_include_directories(tl_editor_parts PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tl_editor_parts PRIVATE tl_warnings nlohmann_json::nlohmann_json)
