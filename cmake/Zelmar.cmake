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
# against. They hold only what most sources include (see zelmar_pch.h). Each build makes its
# headers anew, and ccache cannot share objects made with them between build folders, so
# development folders that live on a shared cache turn them off. Only with GCC, which falls back
# to the plain headers where a target's flags do not fit a precompiled one.
option(ZELMAR_PCH "Reuse shared precompiled Qt, standard and GoogleTest headers" ON)

# Test programs' own code is compiled for speed of compiling: the libraries they test keep the
# build type's optimisation.
set(ZELMAR_TEST_OPTIMIZE "-Og" CACHE STRING "Optimisation flag of test programs' own sources")
# Their debug information: none by default (a seventh off their compile and link time; a failed
# assertion names its file and line all the same). "-g1" gives back-traces in test code.
set(ZELMAR_TEST_DEBUG_INFO "-g0" CACHE STRING "Debug-info flag of test programs' own sources")

# Unity builds: the sources of a target are compiled in batches, so a batch parses gtest, Qt and
# the fixtures once instead of once per file. The batch size trades clean-build time against the
# size of an incremental rebuild after touching one file: each batch loads its headers anew
# (a few CPU-seconds), so libraries take batches of 16. Test sources keep batches of 8: many
# define helpers of the same name in their anonymous namespaces.
option(ZELMAR_UNITY "Compile libraries and test programs in unity batches" ON)
set(ZELMAR_UNITY_BATCH 8 CACHE STRING "Sources per unity batch of a test program")
set(ZELMAR_UNITY_LIB_BATCH 16 CACHE STRING "Sources per unity batch of a library")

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
  # Nothing of it needs moc: without this its empty moc unit would load the header once more.
  set_target_properties(zelmar_pch_${kind} PROPERTIES AUTOMOC OFF)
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
  # A test program's sources are those of its groups.
  get_target_property(groups ${target} ZELMAR_TEST_GROUPS)
  foreach(g IN LISTS groups)
    if(g)
      get_target_property(more ${g} INTERFACE_SOURCES)
      list(APPEND sources ${more})
    endif()
  endforeach()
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

# Test programs: one GoogleTest program and one Qt Test program per test folder.
#
# Each zelmar_add_gtest / zelmar_add_qttest call names a test group: the sources of what used to
# be a program of its own. The group is an INTERFACE library of that name holding its sources and
# links (so settings for one group are given with the INTERFACE keyword:
# target_sources(<group> INTERFACE more.cpp), target_compile_definitions(<group> INTERFACE X=1),
# target_link_libraries(<group> INTERFACE lib)), and the folder's program
# (<folder>_gtests or <folder>_qtests, e.g. flow/windows/tests -> flow_windows_qtests) links every
# group of the folder, so its sources are compiled in shared unity batches, moc'ed once and linked
# once. CTest still runs each group as a test of its own name, in a process of its own:
# "<program> --group <group>" runs the group's GoogleTest cases, or its Qt Test object, and
# nothing else (the program finds the group's sources in <program>.groups beside it). Without
# --group a program runs all its groups in one process.
#
# A test source is one line in its group's SOURCES; fixtures that several groups share live in a
# static library of their folder (zelmar_add_test_support: core_system_testing, flow_testing, ...)
# given in LIBS, never as a source of several programs. Sources of one batch share their file-level
# names: a helper of the same name as another source's is renamed, and a source that must keep a
# name another one uses (a stand-in class found by its name) gets SKIP_UNITY_BUILD_INCLUSION.

# The program of the current folder's tests of one kind ("gtests" or "qtests").
function(_zelmar_test_program kind out)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "(^|/)tests(/|$)" "\\1" rel "${rel}")
  string(REGEX REPLACE "/$" "" rel "${rel}")
  string(REPLACE "/" "_" rel "${rel}")
  set(program "${rel}_${kind}")
  if(NOT TARGET ${program})
    add_executable(${program})
    if(kind STREQUAL "qtests")
      # Qt Test's own main is replaced by one that runs the test object of the asked group.
      target_include_directories(${program} BEFORE PRIVATE "${PROJECT_SOURCE_DIR}/testing/qtest")
      target_link_libraries(${program} PRIVATE zelmar_qtest_main zelmar_testing Qt6::Test Qt6::Widgets)
    else()
      target_link_libraries(${program} PRIVATE zelmar_gtest_main zelmar_testing GTest::gtest)
    endif()
    zelmar_target_defaults(${program})
    _zelmar_test_optimize(${program})
    _zelmar_unity(${program} ${ZELMAR_UNITY_BATCH})
    set_property(GLOBAL APPEND PROPERTY ZELMAR_TEST_PROGRAMS ${program})
  endif()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

# The group's INTERFACE library, linked by the folder's program.
function(_zelmar_test_group name program)
  add_library(${name} INTERFACE)
  foreach(s IN LISTS ARGN)
    get_filename_component(abs "${s}" ABSOLUTE)
    target_sources(${name} INTERFACE "${abs}")
  endforeach()
  target_link_libraries(${program} PRIVATE ${name})
  set_property(TARGET ${program} APPEND PROPERTY ZELMAR_TEST_GROUPS ${name})
endfunction()

# zelmar_add_test_support(name SOURCES ... [LIBS ...])
# A static library of test fixtures that several test groups or folders share (LIBS are public),
# compiled once and like the test programs' own code.
function(zelmar_add_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  zelmar_target_defaults(${name})
  _zelmar_test_optimize(${name})
  _zelmar_unity(${name} ${ZELMAR_UNITY_BATCH})
endfunction()

# zelmar_add_gtest(name SOURCES ... [LIBS ...] [TIMEOUT s] [SHARDS n])
# A group of GoogleTest cases in the folder's GoogleTest program, run by CTest as SHARDS tests
# (GoogleTest's own sharding, one by default) named after the group (name, or name.0 ...
# name.<n-1>). A process runs many cases, so each suite's set-up (its database above all) is paid
# once per process, not once per case; the cases' names and times stand in the output. TIMEOUT is
# per shard.
function(zelmar_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  _zelmar_test_program(gtests program)
  _zelmar_test_group(${name} ${program} ${ARG_SOURCES})
  target_link_libraries(${name} INTERFACE ${ARG_LIBS} zelmar_testing GTest::gtest)
  # The environment reaches GoogleTest programs through their main (see testing/).
  if(ARG_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${program} --group ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}.${i} COMMAND ${program} --group ${name})
      set_tests_properties(${name}.${i} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
endfunction()

# zelmar_add_qttest(name SOURCES ... [LIBS ...] [TIMEOUT s])
# A Qt Test object (the source's QTEST_MAIN) in the folder's Qt Test program, run by CTest as the
# test "name" on the offscreen platform.
function(zelmar_add_qttest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  _zelmar_test_program(qtests program)
  _zelmar_test_group(${name} ${program} ${ARG_SOURCES})
  target_link_libraries(${name} INTERFACE ${ARG_LIBS} zelmar_testing Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${program} --group ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZELMAR_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Runs at the end of the top-level CMakeLists.txt: writes each program's list of groups and their
# sources, gives each program the build dependencies added to its groups, and refuses sources
# added to a group without the INTERFACE keyword (they would silently not be compiled).
function(zelmar_finish_test_programs)
  get_property(programs GLOBAL PROPERTY ZELMAR_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    get_target_property(groups ${program} ZELMAR_TEST_GROUPS)
    set(text "")
    foreach(g IN LISTS groups)
      get_target_property(private ${g} SOURCES)
      if(private)
        message(FATAL_ERROR "Test group ${g}: sources added without INTERFACE (${private}); "
          "write target_sources(${g} INTERFACE ...)")
      endif()
      get_target_property(deps ${g} MANUALLY_ADDED_DEPENDENCIES)
      if(deps)
        add_dependencies(${program} ${deps})
      endif()
      string(APPEND text "${g}\t$<JOIN:$<TARGET_PROPERTY:${g},INTERFACE_SOURCES>,\t>\n")
    endforeach()
    file(GENERATE OUTPUT "$<TARGET_FILE:${program}>.groups" CONTENT "${text}")
  endforeach()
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
  # A test group passes it on to its program.
  set(scope PRIVATE)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} SYSTEM ${scope} "${ZELMAR_QSCINTILLA_INCLUDE_DIR}")
  target_link_libraries(${target} ${scope} "${ZELMAR_QSCINTILLA_LIBRARY}")
endfunction()
