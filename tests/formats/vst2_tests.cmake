# The VST2 test host and its battery, run against TavrikLumeq.so.
add_library(tl_vst2_test_host STATIC vst2_test_host.cpp)
target_link_libraries(tl_vst2_test_host PUBLIC tl_plugin_module PRIVATE tl_warnings)

# tl_add_vst2_test(NAME SOURCES... [LIBRARIES...] [LABELS...] [COUNTS_ALLOCATIONS])
function(tl_add_vst2_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "COUNTS_ALLOCATIONS" "" "SOURCES;LIBRARIES;LABELS")
  set(extra)
  if(ARG_COUNTS_ALLOCATIONS)
    set(extra COUNTS_ALLOCATIONS)
  endif()
  tl_add_gtest(${name} SOURCES ${ARG_SOURCES} LIBRARIES tl_vst2_test_host ${ARG_LIBRARIES} LABELS ${ARG_LABELS} ${extra})
  # Under wine the module is reached through drive Z:, the root of the host's files.
  if(WIN32)
    target_compile_definitions(${name} PRIVATE TL_VST2_MODULE="Z:$<TARGET_FILE:tl_vst2>")
  else()
    target_compile_definitions(${name} PRIVATE TL_VST2_MODULE="$<TARGET_FILE:tl_vst2>")
  endif()
  add_dependencies(${name} tl_vst2)
endfunction()

tl_add_vst2_test(tl_vst2_tests
  SOURCES
    vst2_audio_test.cpp
    vst2_chunks_test.cpp
    vst2_identity_test.cpp
    vst2_parameter_properties_test.cpp
    vst2_params_programs_test.cpp
    vst2_settings_folder_test.cpp
  LIBRARIES tl_plugin)

tl_add_vst2_test(tl_vst2_thread_tests SOURCES vst2_threads_test.cpp LABELS threads)

# Counts heap allocations inside the loaded module, so it has its own program.
tl_add_vst2_test(tl_vst2_alloc_test SOURCES vst2_allocation_test.cpp COUNTS_ALLOCATIONS)

# The same signal through the module and through the offline command-line host
# (built where the command-line host is).
if(TARGET tl_cli)
  tl_add_vst2_test(tl_vst2_cli_match_test SOURCES vst2_cli_match_test.cpp LIBRARIES tl_cli)
endif()

# What the DLL exports and imports: the two entry points only, system DLLs only.
if(WIN32)
  add_test(NAME tl_vst2_module_exports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:tl_vst2> -DEXPORTS=VSTPluginMain,main
            -P ${PROJECT_SOURCE_DIR}/cmake/check_windows_module.cmake)
endif()

# The editor in a private X server (the helper runs beside the module).
if(TARGET tavriklumeq-editor)
  tl_add_vst2_test(tl_vst2_editor_tests SOURCES vst2_editor_test.cpp LIBRARIES tl_x_test_display LABELS threads)
endif()
