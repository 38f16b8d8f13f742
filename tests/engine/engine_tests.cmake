# Engine tests (eqBand, set-up, analysis, curves, threads, allocations).
# Included from tests/engine/CMakeLists.txt.

add_executable(engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/engine_eq_band_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_setup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_analysis_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_behaviour_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_curves_test.cpp
)
target_link_libraries(engine_tests PRIVATE tl_engine GTest::gtest_main tl_warnings)
gtest_discover_tests(engine_tests)

add_executable(engine_thread_tests ${CMAKE_CURRENT_LIST_DIR}/engine_threads_test.cpp)
target_link_libraries(engine_thread_tests PRIVATE tl_engine GTest::gtest_main tl_warnings)
gtest_discover_tests(engine_thread_tests PROPERTIES LABELS threads)

# Own executable: it replaces the global operator new to count allocations.
add_executable(engine_alloc_tests ${CMAKE_CURRENT_LIST_DIR}/engine_alloc_test.cpp)
target_link_libraries(engine_alloc_tests PRIVATE tl_engine tl_allocation_counter GTest::gtest_main tl_warnings)
gtest_discover_tests(engine_alloc_tests)
