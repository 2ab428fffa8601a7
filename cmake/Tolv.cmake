# tolv_library(<target> DEPS <targets...>)
# Builds every .cpp/.h (and .qrc resource list) of the calling folder (not its subfolders) into one static library.
# The include root is the repository top, so code includes "platform/core/Currency.h".
function(tolv_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _src AND NOT ARG_SOURCES)
    return() # a folder that has no code yet
  endif()
  add_library(${target} STATIC ${_src} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON POSITION_INDEPENDENT_CODE ON)
  set_property(GLOBAL APPEND PROPERTY TOLV_ALL_LIBS ${target})
endfunction()

# tolv_test(<target> [PREFIX <text>] DEPS <targets...>)
# One test binary per tested library: every .cpp of the calling folder, with GoogleTest's main
# unless the folder has its own main.cpp. PREFIX goes in front of every test name in CTest.
function(tolv_test target)
  cmake_parse_arguments(ARG "" "PREFIX" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${_src})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} tolv_testsupport GTest::gtest GTest::gmock)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${target} PRIVATE tolv_testmain)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${ARG_PREFIX}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOLV_SHARED=${TOLV_SHARED_DIR}")
endfunction()
