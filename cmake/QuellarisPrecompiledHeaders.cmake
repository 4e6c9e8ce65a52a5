# Precompiled headers shared between targets. Qt's headers are most of each file's compile time;
# compiled once per build by one target, a header serves every target that reuses it
# (REUSE_FROM), as long as the macros it reads mean the same there (-Winvalid-pch warns when they
# do not).
#
#   quellaris_use_qtcore_headers(target)  src/common/precompiled_headers.h: Qt Core and the
#       standard library, for the Qt Core libraries and tools; quellaris_logfile compiles it
#   quellaris_use_test_headers(target)    tests/support/precompiled_test_headers.h: the above with
#       Qt Widgets, for test programs, their libraries and children; links Qt Widgets, so that it
#       means the same to all of them. quellaris_process_support compiles it without Qt Test,
#       whose macros name each test's own folders: a macro defined differently where the header
#       was compiled makes it unusable, one defined only in its users does not.
include_guard(GLOBAL)

# quellaris_reuse_headers(target host): target_precompile_headers(REUSE_FROM), which wants the
# host defined already, made once every folder is read (the fault storms in tools/ reuse the
# tests' header).
function(quellaris_reuse_headers target host)
  # A deferred call reads its variables when it runs: the names go in as text.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
    CALL target_precompile_headers [[${target}]] REUSE_FROM [[${host}]])")
endfunction()

function(quellaris_use_qtcore_headers target)
  if(target STREQUAL "quellaris_logfile")
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/common/precompiled_headers.h)
  else()
    quellaris_reuse_headers(${target} quellaris_logfile)
  endif()
endfunction()

function(quellaris_use_test_headers target)
  target_link_libraries(${target} PRIVATE Qt6::Widgets)
  if(target STREQUAL "quellaris_process_support")
    target_precompile_headers(${target}
      PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/precompiled_test_headers.h)
  else()
    quellaris_reuse_headers(${target} quellaris_process_support)
  endif()
  # Tests include their own moc output, so automoc's file is empty: loading the header would be
  # all its work.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
