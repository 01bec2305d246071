# The schema: every module keeps the DDL of its tables beside its code, one script per
# database kind; the build lists them in module order for the database tool and the tests.
include_guard(GLOBAL)

# zelmar_add_schema(<module> IB <script.ib.sql> ORA <script.ora.sql>)
function(zelmar_add_schema module)
  cmake_parse_arguments(ARG "" "IB;ORA" "" ${ARGN})
  foreach(kind IB ORA)
    if(NOT ARG_${kind})
      message(FATAL_ERROR "zelmar_add_schema(${module}): the ${kind} script is missing")
    endif()
    get_filename_component(path "${ARG_${kind}}" ABSOLUTE)
    get_filename_component(file "${ARG_${kind}}" NAME)
    set_property(GLOBAL APPEND PROPERTY ZELMAR_SCHEMA_${kind} "${path}")
    set_property(GLOBAL APPEND PROPERTY ZELMAR_SCHEMA_${kind}_STAGED "${module}/${file}")
  endforeach()
endfunction()

# Copies every script into the build folder's schema/<module>/ and writes schema/ib.list and
# schema/ora.list beside them, one script a line relative to the list, so that the program
# folder can be moved or copied whole.
function(zelmar_write_schema_lists)
  foreach(kind IB ORA)
    get_property(scripts GLOBAL PROPERTY ZELMAR_SCHEMA_${kind})
    get_property(staged GLOBAL PROPERTY ZELMAR_SCHEMA_${kind}_STAGED)
    foreach(script name IN ZIP_LISTS scripts staged)
      configure_file("${script}" "${PROJECT_BINARY_DIR}/schema/${name}" COPYONLY)
    endforeach()
    string(TOLOWER ${kind} lower)
    string(REPLACE ";" "\n" text "${staged}")
    file(WRITE "${PROJECT_BINARY_DIR}/schema/${lower}.list" "${text}\n")
  endforeach()
endfunction()

# zelmar_add_demo_data(<module> IB <script.ib.sql>)
# A module's rows of the demo database (its tree nodes and the rows its windows show), run after
# the shell's own demo data, in module order.
function(zelmar_add_demo_data module)
  cmake_parse_arguments(ARG "" "IB" "" ${ARGN})
  if(NOT ARG_IB)
    message(FATAL_ERROR "zelmar_add_demo_data(${module}): the IB script is missing")
  endif()
  get_filename_component(path "${ARG_IB}" ABSOLUTE)
  set_property(GLOBAL APPEND PROPERTY ZELMAR_DEMO_IB "${path}")
endfunction()

# Writes <build>/schema/<name>: the first script followed by every module's demo script. The file
# is rewritten only when its text changes, and editing a script configures anew.
function(zelmar_write_demo_data first name)
  get_filename_component(first "${first}" ABSOLUTE)
  get_property(scripts GLOBAL PROPERTY ZELMAR_DEMO_IB)
  set(text "")
  foreach(s IN LISTS first scripts)
    file(READ "${s}" part)
    string(APPEND text "${part}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${s}")
  endforeach()
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}.joined" "${text}")
  configure_file("${CMAKE_CURRENT_BINARY_DIR}/${name}.joined" "${PROJECT_BINARY_DIR}/schema/${name}"
    COPYONLY)
endfunction()
