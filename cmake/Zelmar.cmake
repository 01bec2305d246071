# Build functions shared by every subsystem: warnings, defines, test environment.
include_guard(GLOBAL)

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
# Test folders (and so their databases) in memory where the machine has a tmpfs: the databases
# the program itself makes keep forced writes, which on a disk wait for every page.
if(IS_DIRECTORY /dev/shm AND NOT DEFINED ENV{TMPDIR})
  list(APPEND ZELMAR_TEST_ENV "TMPDIR=/dev/shm")
endif()

# Precompiled headers: every target reuses one of four shared headers (Qt Core and the standard
# library; plus Qt Gui and Widgets; each also with GoogleTest), chosen by what the target compiles
# against. They take about a fifth off a clean build. Each build makes its headers anew, and ccache
# cannot share objects made with them between build folders, so development folders that live on
# a shared cache turn them off. Only with GCC, which falls back to the plain headers where a
# target's flags do not fit a precompiled one.
option(ZELMAR_PCH "Reuse shared precompiled Qt, standard and GoogleTest headers" ON)

# Test programs' own code is compiled for speed of compiling: the libraries they test keep the
# build type's optimisation.
set(ZELMAR_TEST_OPTIMIZE "-Og" CACHE STRING "Optimisation flag of test programs' own sources")
# Their debug information: none by default (a seventh off their compile and link time; a failed
# assertion names its file and line all the same). "-g1" gives back-traces in test code.
set(ZELMAR_TEST_DEBUG_INFO "-g0" CACHE STRING "Debug-info flag of test programs' own sources")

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

# The target that makes one of the shared precompiled headers (made on first use). Its compile
# definitions are only those every target of its kind has (GCC refuses a header made with a macro
# the target lacks or defines otherwise).
function(_zelmar_pch_target kind)
  if(TARGET zelmar_pch_${kind})
    return()
  endif()
  add_library(zelmar_pch_${kind} STATIC "${PROJECT_SOURCE_DIR}/cmake/zelmar_pch.cpp")
  set(headers "${PROJECT_SOURCE_DIR}/cmake/zelmar_pch.h")
  if(kind MATCHES "^gui")
    target_link_libraries(zelmar_pch_${kind} PRIVATE Qt6::Widgets)
    set(headers "${PROJECT_SOURCE_DIR}/cmake/zelmar_pch_gui.h")
  else()
    target_link_libraries(zelmar_pch_${kind} PRIVATE Qt6::Core)
  endif()
  if(kind MATCHES "_gtest$")
    target_link_libraries(zelmar_pch_${kind} PRIVATE GTest::gtest)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  _zelmar_compile_defaults(zelmar_pch_${kind})
  target_precompile_headers(zelmar_pch_${kind} PRIVATE ${headers})
endfunction()

# Gives every target made through the functions below the shared precompiled header of its kind.
# Runs at the end of the top-level CMakeLists.txt, when every link is known.
function(zelmar_apply_precompiled_headers)
  if(NOT ZELMAR_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  get_property(targets GLOBAL PROPERTY ZELMAR_PCH_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(skip ${t} ZELMAR_NO_PCH)
    if(skip)
      continue()
    endif()
    _zelmar_link_closure(${t} deps USAGE)
    if(NOT "Qt6::Core" IN_LIST deps)
      continue()
    endif()
    set(kind core)
    if("Qt6::Widgets" IN_LIST deps)
      set(kind gui)
    endif()
    if("GTest::gtest" IN_LIST deps OR "GTest::GTest" IN_LIST deps)
      string(APPEND kind "_gtest")
    endif()
    # The shared headers are C++ only: a target with C sources (the benchmark) goes without.
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    if(sources)
      continue()
    endif()
    _zelmar_pch_target(${kind})
    target_precompile_headers(${t} REUSE_FROM zelmar_pch_${kind})
    _zelmar_skip_pch_of_empty_mocs(${t})
  endforeach()
endfunction()

# A target whose headers declare no meta-object class (most test programs: their moc output goes
# into their sources) gets an empty moc compilation unit, which would only load the header.
function(_zelmar_skip_pch_of_empty_mocs target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(s IN LISTS sources)
    # AUTOMOC scans the listed headers and the header beside each listed source.
    string(REGEX REPLACE "\\.(cpp|cxx|cc)$" ".h" header "${s}")
    if(NOT IS_ABSOLUTE "${header}")
      set(header "${dir}/${header}")
    endif()
    if(header MATCHES "\\.h$" AND EXISTS "${header}")
      file(STRINGS "${header}" meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(meta)
        return()
      endif()
    endif()
  endforeach()
  get_target_property(bin ${target} BINARY_DIR)
  set_source_files_properties("${bin}/${target}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(zelmar_target_defaults target)
  _zelmar_compile_defaults(${target})
  set_property(GLOBAL APPEND PROPERTY ZELMAR_PCH_TARGETS ${target})
endfunction()

# The optimisation of a test program's own sources (not in debug builds, which have none).
function(_zelmar_test_optimize target)
  if(ZELMAR_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${ZELMAR_TEST_OPTIMIZE}>")
  endif()
  if(ZELMAR_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:${ZELMAR_TEST_DEBUG_INFO}>")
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

# zelmar_add_gtest(name SOURCES ... [LIBS ...] [TIMEOUT s] [SHARDS n])
# A GoogleTest program, run by CTest as SHARDS tests (GoogleTest's own sharding, one by default)
# named after the program (name, or name.0 ... name.<n-1>). A process runs many cases, so each
# suite's set-up (its database above all) is paid once per process, not once per case; the
# cases' names and times stand in the program's output. TIMEOUT is per shard.
function(zelmar_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zelmar_testing GTest::gtest)
  zelmar_target_defaults(${name})
  _zelmar_test_optimize(${name})
  _zelmar_unity(${name} ${ZELMAR_UNITY_BATCH})
  # The environment reaches GoogleTest programs through their main (see testing/).
  if(ARG_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}.${i} COMMAND ${name})
      set_tests_properties(${name}.${i} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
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
  _zelmar_test_optimize(${name})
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
