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

# Build speed. Every target of the same kind (library or test, with or without Qt Widgets) compiles
# against one precompiled header of the Qt, GoogleTest and standard headers most units include; it is
# built once per kind (the tolv_pch_* targets) and reused, so a new folder gets it by calling
# tolv_library/tolv_test. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without it.
set(_TOLV_PCH_CORE
  <algorithm> <array> <cmath> <exception> <functional> <limits> <map> <memory> <mutex> <optional>
  <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QPointer> <QRegularExpression> <QString> <QStringList> <QStringView> <QTime> <QVariant>)
set(_TOLV_PCH_WIDGETS
  <QApplication> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QHBoxLayout> <QKeyEvent> <QLabel>
  <QLineEdit> <QPushButton> <QTabWidget> <QToolButton> <QVBoxLayout> <QWidget>)
set(_TOLV_PCH_TEST <gtest/gtest.h>)

# Whether the given link items reach Qt Widgets, following the usage requirements of known targets.
function(_tolv_reaches_widgets out)
  set(_todo ${ARGN})
  set(_seen)
  set(_found FALSE)
  while(_todo)
    list(POP_FRONT _todo _item)
    if(_item IN_LIST _seen OR _item MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND _seen ${_item})
    if(_item MATCHES "^Qt6?::Widgets$")
      set(_found TRUE)
      break()
    endif()
    if(TARGET ${_item})
      get_target_property(_links ${_item} INTERFACE_LINK_LIBRARIES)
      if(_links)
        list(APPEND _todo ${_links})
      endif()
    endif()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Gives <target> the precompiled header of its kind ("lib" or "test"), made on first use.
function(_tolv_use_pch target kind)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  _tolv_reaches_widgets(_widgets ${ARGN})
  set(_headers ${_TOLV_PCH_CORE})
  set(_links Qt6::Core)
  set(_name tolv_pch_${kind})
  if(_widgets)
    list(APPEND _headers ${_TOLV_PCH_WIDGETS})
    set(_links Qt6::Widgets)
    string(APPEND _name _widgets)
  endif()
  if(kind STREQUAL "test")
    list(APPEND _headers ${_TOLV_PCH_TEST})
    list(APPEND _links GTest::gtest)
  endif()
  if(NOT TARGET ${_name})
    set(_stub ${PROJECT_BINARY_DIR}/pch/${_name}.cpp)
    if(NOT EXISTS ${_stub})
      file(WRITE ${_stub} "// Only carries the precompiled header its kind of target reuses.\n")
    endif()
    add_library(${_name} OBJECT ${_stub})
    target_link_libraries(${_name} PUBLIC ${_links})
    list(TRANSFORM _headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM _headers APPEND ">")
    target_precompile_headers(${_name} PRIVATE ${_headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_name})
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
  _tolv_use_pch(${target} lib ${ARG_DEPS})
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
  set(_main)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    set(_main tolv_testmain)
    target_link_libraries(${target} PRIVATE tolv_testmain)
  endif()
  _tolv_use_pch(${target} test ${ARG_DEPS} ${_main})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_PREFIX}"
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
