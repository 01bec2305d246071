# Named texts: every module keeps its SQL templates and text lists beside its code in a
# folder of named texts; the build packs the registered folders into the bundle file of
# named texts that the client loads (zelmar.bin, and further bundles such as tickets.bin).
include_guard(GLOBAL)

set(ZELMAR_BUNDLE_DIR "${PROJECT_BINARY_DIR}" CACHE PATH "Folder into which the bundles of named texts are written")

# zelmar_add_named_texts(<module> <folder> [BUNDLE <name>])
# Adds a module's folder of named texts to a bundle (zelmar by default). Each file under the
# folder becomes the entry named by its path relative to the folder, for example
# <folder>/SQL/sequences/GetNextID.sqlib -> "SQL\sequences\GetNextID.sqlib". Folders are
# packed in the order of the calls; a later folder's entry replaces the same name.
function(zelmar_add_named_texts module folder)
  cmake_parse_arguments(ARG "" "BUNDLE" "" ${ARGN})
  if(NOT ARG_BUNDLE)
    set(ARG_BUNDLE zelmar)
  endif()
  get_filename_component(path "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${path}")
    message(FATAL_ERROR "zelmar_add_named_texts(${module}): ${path} is not a folder")
  endif()
  set_property(GLOBAL APPEND PROPERTY ZELMAR_TEXT_BUNDLES "${ARG_BUNDLE}")
  set_property(GLOBAL APPEND PROPERTY ZELMAR_TEXTS_${ARG_BUNDLE} "${path}")
endfunction()

# The rule of each bundle: <ZELMAR_BUNDLE_DIR>/<bundle>.bin written by the bundle tool from
# the registered folders, remade when a file is added, changed or removed. zelmar.bin is
# always made. Runs at the end of the top-level CMakeLists.txt, when every module has
# registered its folders.
function(_zelmar_add_bundle_rules)
  if(NOT TARGET zelmar-zbin)
    message(WARNING "The bundle tool (tools/zbin) is not part of the build: no bundle of named texts is made")
    return()
  endif()
  get_property(bundles GLOBAL PROPERTY ZELMAR_TEXT_BUNDLES)
  list(PREPEND bundles zelmar)
  list(REMOVE_DUPLICATES bundles)
  foreach(bundle IN LISTS bundles)
    get_property(folders GLOBAL PROPERTY ZELMAR_TEXTS_${bundle})
    set(files)
    foreach(folder IN LISTS folders)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
      list(APPEND files ${found})
    endforeach()
    set(output "${ZELMAR_BUNDLE_DIR}/${bundle}.bin")
    # The list of inputs changes (and remakes the bundle) when a file goes away as well.
    set(manifest "${PROJECT_BINARY_DIR}/named_texts/${bundle}.files")
    string(REPLACE ";" "\n" manifest_text "${folders};${files}")
    file(CONFIGURE OUTPUT "${manifest}" CONTENT "${manifest_text}\n" @ONLY)
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZELMAR_BUNDLE_DIR}"
      COMMAND zelmar-zbin -o "${output}" ${folders}
      DEPENDS zelmar-zbin "${manifest}" ${files}
      COMMENT "Packing the named texts into ${bundle}.bin"
      VERBATIM)
    add_custom_target(zelmar_bundle_${bundle} ALL DEPENDS "${output}")
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _zelmar_add_bundle_rules)
