# The VST3 test host (the host side of the interface, the module loader) and
# its battery, run against the TavrikLumeq.vst3 module.
add_library(tl_vst3_test_host STATIC vst3_test_host.cpp)
target_include_directories(tl_vst3_test_host PUBLIC ${PROJECT_SOURCE_DIR})
# Under wine the module is reached through drive Z:, the root of the host's files.
if(WIN32)
  target_compile_definitions(tl_vst3_test_host PRIVATE TL_VST3_MODULE_PATH="Z:$<TARGET_FILE:tl_vst3_module>")
else()
  target_compile_definitions(tl_vst3_test_host PRIVATE TL_VST3_MODULE_PATH="$<TARGET_FILE:tl_vst3_module>")
endif()
target_link_libraries(tl_vst3_test_host PUBLIC tl_vst3_glue tl_plugin_module tl_settings_home PRIVATE tl_warnings)
add_dependencies(tl_vst3_test_host tl_vst3_module)

tl_add_gtest(tl_vst3_tests
  SOURCES vst3_factory_test.cpp vst3_process_test.cpp vst3_state_test.cpp
  LIBRARIES tl_vst3_test_host tl_plugin)

# The factory presets as the host's program list, against the VST2 module's
# programs and the page's loads.
tl_add_gtest(tl_vst3_program_tests SOURCES vst3_programs_test.cpp
  LIBRARIES tl_vst3_test_host tl_vst2_test_host tl_plugin nlohmann_json::nlohmann_json)
if(WIN32)
  target_compile_definitions(tl_vst3_program_tests PRIVATE TL_VST2_MODULE="Z:$<TARGET_FILE:tl_vst2>")
else()
  target_compile_definitions(tl_vst3_program_tests PRIVATE TL_VST2_MODULE="$<TARGET_FILE:tl_vst2>")
endif()
add_dependencies(tl_vst3_program_tests tl_vst2)

# Counts heap allocations, so it replaces operator new and has its own program.
tl_add_gtest(tl_vst3_alloc_test SOURCES vst3_allocation_test.cpp LIBRARIES tl_vst3_test_host
  COUNTS_ALLOCATIONS)

tl_add_gtest(tl_vst3_thread_tests SOURCES vst3_threads_test.cpp LIBRARIES tl_vst3_test_host LABELS threads)

# What the DLL exports and imports: the three entry points only, system DLLs only.
if(WIN32)
  add_test(NAME tl_vst3_module_exports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:tl_vst3_module>
            -DEXPORTS=GetPluginFactory,InitDll,ExitDll
            -P ${PROJECT_SOURCE_DIR}/cmake/check_windows_module.cmake)
endif()

# The editor view in a private X server; it needs the editor helper and the
# editor tests' X server.
if(TARGET tl_editor_session AND TARGET tl_x_test_display)
  tl_add_gtest(tl_vst3_editor_tests SOURCES vst3_editor_test.cpp LIBRARIES tl_vst3_test_host tl_x_test_display X11
    LABELS threads)
endif()
