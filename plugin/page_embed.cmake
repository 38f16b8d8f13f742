# Embeds the editor page document in the plug-in as one base64 text.
#
# tl_embed_page(DOCUMENT) defines:
#   tl_page_embedder  the build-time generator (document -> C++ source + header);
#                     a cross build uses a native one (TL_HOST_PAGE_EMBEDDER)
#   tl_plugin_editor  static library: the embedded page and its loader
#                     (plugin/page_loader.h), and the plug-in's editor payload
#                     writers and request readers (plugin/editor_payloads.h,
#                     plugin/editor_requests.h)
# Call it in the directory whose custom command produces DOCUMENT.
function(tl_embed_page document)
  set(plugin_dir ${PROJECT_SOURCE_DIR}/plugin)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/page_embed)
  set(out_cpp ${out_dir}/editor_page_data.cpp)
  set(out_h ${out_dir}/editor_page_data.h)

  # A cross build cannot run its own programs while building: it takes the
  # generator from a native build (TL_HOST_PAGE_EMBEDDER).
  if(CMAKE_CROSSCOMPILING)
    set(TL_HOST_PAGE_EMBEDDER "" CACHE FILEPATH "tl_page_embedder of a native build, for cross builds")
    if(NOT TL_HOST_PAGE_EMBEDDER)
      message(FATAL_ERROR "A cross build needs TL_HOST_PAGE_EMBEDDER (build the release preset first)")
    endif()
    set(embedder ${TL_HOST_PAGE_EMBEDDER})
  else()
    add_executable(tl_page_embedder ${plugin_dir}/editor_page_embedder.cpp)
    target_link_libraries(tl_page_embedder PRIVATE tl_editor_parts tl_warnings)
    set(embedder tl_page_embedder)
  endif()

  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${embedder} ${document} ${out_cpp} ${out_h}
    DEPENDS ${embedder} ${document}
    COMMENT "Embedding the editor page"
    VERBATIM)

  add_library(tl_plugin_editor STATIC
    ${plugin_dir}/editor_payloads.cpp
    ${plugin_dir}/editor_requests.cpp
    ${plugin_dir}/page_loader.cpp
    ${out_cpp} ${out_h})
  target_include_directories(tl_plugin_editor PUBLIC ${PROJECT_SOURCE_DIR} PRIVATE ${out_dir})
  target_link_libraries(tl_plugin_editor
    PUBLIC tl_editor_parts tl_engine
    PRIVATE tl_warnings nlohmann_json::nlohmann_json)
  # The page is one text of several hundred kilobytes by design.
  set_source_files_properties(${out_cpp} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
endfunction()
