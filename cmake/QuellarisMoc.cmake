# moc reads every header a source includes, for the macros they define, and automoc passes it the
# compiler's own include folders as well. Walking the C++ standard library's headers was nine
# tenths of each moc run (2.0 s of a test's 2.3 s), and they define nothing our classes'
# declarations use: the generated files are the same without them. Every target's moc runs through
# a filter that leaves the standard library's and the compiler's folders out (not /usr/include:
# QCustomPlot's header there names headers moc must see).
include_guard(GLOBAL)

function(quellaris_targets_below dir out)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quellaris_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Call once every folder is read.
function(quellaris_moc_without_compiler_headers)
  set(skipped ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  list(FILTER skipped INCLUDE REGEX "/c\\+\\+/|/lib/gcc/|/lib/clang/")
  list(TRANSFORM skipped PREPEND "-I")
  list(JOIN skipped "|" QUELLARIS_MOC_SKIPPED_ARGUMENTS)
  get_target_property(QUELLARIS_MOC Qt6::moc LOCATION)
  set(filter ${PROJECT_BINARY_DIR}/moc-without-compiler-headers.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-without-compiler-headers.sh.in ${filter} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
  quellaris_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${filter})
    endif()
  endforeach()
endfunction()
