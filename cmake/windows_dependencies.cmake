# Debian has no mingw builds of GoogleTest or nlohmann-json. GoogleTest is
# built from its sources; the header-only JSON library is reached through a
# folder that holds only its headers, since adding /usr/include itself would
# put the Linux C library's headers before mingw's.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
if(NOT TARGET GTest::gtest_main)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

set(TL_JSON_INCLUDE ${CMAKE_BINARY_DIR}/nlohmann_json_include)
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp is missing: run scripts/setup")
endif()
file(MAKE_DIRECTORY ${TL_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${TL_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TL_JSON_INCLUDE})
