# Engine tests (eqBand, set-up, analysis, curves, threads, allocations).
# Included from tests/engine/CMakeLists.txt.

tl_add_gtest(engine_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/engine_eq_band_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_setup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_analysis_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_settings_hash_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_finite_output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_edge_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_real_fft_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_behaviour_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_envelope_timing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_curves_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_band_series_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_output_hash_test.cpp
  LIBRARIES tl_engine)

tl_add_gtest(engine_thread_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_threads_test.cpp LIBRARIES tl_engine LABELS threads)

# Own executable: it replaces the global operator new to count allocations.
tl_add_gtest(engine_alloc_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_alloc_test.cpp LIBRARIES tl_engine COUNTS_ALLOCATIONS)
