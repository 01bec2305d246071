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
    set_property(GLOBAL APPEND PROPERTY ZELMAR_SCHEMA_${kind} "${path}")
  endforeach()
endfunction()

# Writes schema/ib.list and schema/ora.list into the build folder (one script path a line).
function(zelmar_write_schema_lists)
  foreach(kind IB ORA)
    get_property(scripts GLOBAL PROPERTY ZELMAR_SCHEMA_${kind})
    string(TOLOWER ${kind} lower)
    string(REPLACE ";" "\n" text "${scripts}")
    file(WRITE "${PROJECT_BINARY_DIR}/schema/${lower}.list" "${text}\n")
  endforeach()
endfunction()
