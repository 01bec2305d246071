# Build functions shared by every subsystem: warnings, defines, test environment.
include_guard(GLOBAL)
include(GoogleTest)

# Environment of every test: offscreen widgets, a fixed locale, time zone and hash seed.
set(ZELMAR_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "LANG=C.UTF-8"
  "LC_ALL=C.UTF-8"
  "TZ=Europe/Minsk"
  "QT_HASH_SEED=0"
  "ZELMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "ZELMAR_BINARY_DIR=${PROJECT_BINARY_DIR}"
  "ZELMAR_SCHEMA_LIST=${PROJECT_BINARY_DIR}/schema/ib.list"
)

# Measured on the whole tree it saved about 4 % of compile time, short of what it costs in
# build complexity, so it is off by default.
option(ZELMAR_PCH "Reuse one shared precompiled header of Qt Core and standard headers" OFF)

# Unity builds: the sources of a target are compiled in batches, so a batch parses gtest, Qt and
# the fixtures once instead of once per file. The batch size trades clean-build time against the
# size of an incremental rebuild after touching one file.
option(ZELMAR_UNITY "Compile libraries and test programs in unity batches" ON)
set(ZELMAR_UNITY_BATCH 8 CACHE STRING "Sources per unity batch of a test program")
set(ZELMAR_UNITY_LIB_BATCH 8 CACHE STRING "Sources per unity batch of a library")

function(_zelmar_unity target batch)
  if(ZELMAR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${batch})
    # A source included into a batch counts as a header for GCC, which then warns about every
    # class that uses a type of the file's anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(_zelmar_compile_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
    QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING)
endfunction()

# The target whose precompiled header every other target reuses (made on first use).
function(_zelmar_pch_target)
  if(TARGET zelmar_pch)
    return()
  endif()
  add_library(zelmar_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/zelmar_pch.cpp")
  target_link_libraries(zelmar_pch PRIVATE Qt6::Core)
  _zelmar_compile_defaults(zelmar_pch)
  target_precompile_headers(zelmar_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/zelmar_pch.h")
endfunction()

function(zelmar_target_defaults target)
  _zelmar_compile_defaults(${target})
  if(ZELMAR_PCH)
    _zelmar_pch_target()
    target_precompile_headers(${target} REUSE_FROM zelmar_pch)
    # The header is C++: C sources compile without it.
    get_target_property(sources ${target} SOURCES)
    foreach(s IN LISTS sources)
      if(s MATCHES "\\.c$")
        set_source_files_properties(${s} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
endfunction()

# zelmar_add_library(name SOURCES ... [LIBS ...])
# One static library per subsystem folder; the include root is the project root.
function(zelmar_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  zelmar_target_defaults(${name})
  _zelmar_unity(${name} ${ZELMAR_UNITY_LIB_BATCH})
  zelmar_register_layer(${name})
endfunction()

# zelmar_add_gtest(name SOURCES ... [LIBS ...] [TIMEOUT s])
# A GoogleTest program; each test case becomes one CTest test.
function(zelmar_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zelmar_testing GTest::gtest)
  zelmar_target_defaults(${name})
  _zelmar_unity(${name} ${ZELMAR_UNITY_BATCH})
  # The environment reaches GoogleTest programs through their main (see testing/), because
  # a list-valued ENVIRONMENT does not survive test discovery.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# zelmar_add_qttest(name SOURCES ... [LIBS ...])
# A Qt Test program for widgets, run on the offscreen platform.
function(zelmar_add_qttest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zelmar_testing Qt6::Test Qt6::Widgets)
  zelmar_target_defaults(${name})
  _zelmar_unity(${name} ${ZELMAR_UNITY_BATCH})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZELMAR_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Named texts (SQL templates, text lists) packed into the bundle, and the schema scripts.
include(${CMAKE_CURRENT_LIST_DIR}/ZelmarTexts.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/ZelmarSchema.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/ZelmarLayers.cmake)

# zelmar_link_qscintilla(target)
# The syntax editor: QScintilla has no package config for Qt 6 on Debian, so it is found by its
# header and library.
function(zelmar_link_qscintilla target)
  find_path(ZELMAR_QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
    PATH_SUFFIXES x86_64-linux-gnu/qt6 qt6 REQUIRED)
  find_library(ZELMAR_QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
  target_include_directories(${target} SYSTEM PRIVATE "${ZELMAR_QSCINTILLA_INCLUDE_DIR}")
  target_link_libraries(${target} PRIVATE "${ZELMAR_QSCINTILLA_LIBRARY}")
endfunction()
