# Sources of the calling folder and of the named rooms (subfolders), by the given patterns.
function(_tolv_sources out)
  set(_globs)
  foreach(dir "" ${ARGN})
    if(dir STREQUAL "")
      set(_base ${CMAKE_CURRENT_SOURCE_DIR})
    else()
      set(_base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      if(NOT IS_DIRECTORY ${_base})
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: room '${dir}' does not exist")
      endif()
    endif()
    foreach(pattern IN LISTS _TOLV_PATTERNS)
      list(APPEND _globs ${_base}/${pattern})
    endforeach()
  endforeach()
  file(GLOB _src CONFIGURE_DEPENDS ${_globs})
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# tolv_library(<target> [ROOMS <subfolders...>] DEPS <targets...>)
# Builds every .cpp/.h (and .qrc resource list) of the calling folder and of its named rooms into one
# static library. The include root is the repository top, so code includes "platform/core/Currency.h".
function(tolv_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;ROOMS" ${ARGN})
  set(_TOLV_PATTERNS *.cpp *.h *.qrc *.ui)
  _tolv_sources(_src ${ARG_ROOMS})
  if(NOT _src AND NOT ARG_SOURCES)
    return() # a folder that has no code yet
  endif()
  add_library(${target} STATIC ${_src} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON POSITION_INDEPENDENT_CODE ON)
  set_property(GLOBAL APPEND PROPERTY TOLV_ALL_LIBS ${target})
endfunction()

# tolv_test(<target> [ROOMS <subfolders...>] DEPS <targets...> [PREFIX <text>])
# One test binary per tested library: every .cpp of the calling folder and of its named rooms, with
# GoogleTest's main unless the folder has its own main.cpp. PREFIX goes in front of every test name
# CTest sees (so `ctest -R <prefix>` selects the folder's tests).
function(tolv_test target)
  cmake_parse_arguments(ARG "" "PREFIX" "DEPS;ROOMS" ${ARGN})
  set(_TOLV_PATTERNS *.cpp *.h)
  _tolv_sources(_src ${ARG_ROOMS})
  add_executable(${target} ${_src})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} tolv_testsupport GTest::gtest GTest::gmock)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${target} PRIVATE tolv_testmain)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_PREFIX}"
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
