# moc is given only the project's and Qt's include folders. It needs Qt's headers (the types they
# declare as meta-types, the headers they ask moc to include) but nothing of the standard library
# or the other system headers, whose parsing was most of its time; its output is the same.
# A small wrapper made at configure time drops the other -I options and runs Qt's moc.
function(zelmar_use_lean_moc)
  if(NOT TARGET Qt6::moc OR CMAKE_HOST_WIN32)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    get_target_property(moc Qt6::moc LOCATION)
  endif()
  get_target_property(qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  if(TARGET Qt6::Platform)
    get_target_property(platform_includes Qt6::Platform INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND qt_includes ${platform_includes})
  endif()
  set(patterns)
  foreach(dir IN LISTS PROJECT_SOURCE_DIR PROJECT_BINARY_DIR qt_includes)
    if(dir MATCHES "^\\$<")
      continue()
    endif()
    # the folder itself and anything below it
    list(APPEND patterns "\"${dir}\"" "\"${dir}/\"*")
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns "|" case_patterns)
  set(wrapper "${PROJECT_BINARY_DIR}/zelmar-moc")
  file(WRITE "${wrapper}.in" "#!/bin/sh
# Made by cmake/ZelmarMoc.cmake: Qt's moc with the project's and Qt's include folders only.
for a in \"$@\"; do
  shift
  case \"$a\" in
    -I*)
      case \"\${a#-I}\" in
        ${case_patterns}) set -- \"$@\" \"$a\" ;;
      esac ;;
    *) set -- \"$@\" \"$a\" ;;
  esac
done
exec \"${moc}\" \"$@\"
")
  file(COPY_FILE "${wrapper}.in" "${wrapper}" ONLY_IF_DIFFERENT)
  file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  _zelmar_moc_targets("${PROJECT_SOURCE_DIR}" targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
    endif()
  endforeach()
endfunction()

function(_zelmar_moc_targets dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zelmar_moc_targets("${sub}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
