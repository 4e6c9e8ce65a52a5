# Precompiled headers shared between targets. Qt's headers are most of each file's compile time;
# compiled once per build by one target, a header serves every target that reuses it
# (REUSE_FROM), as long as the macros it reads mean the same there (-Winvalid-pch warns when they
# do not).
#
#   quellaris_use_qtcore_headers(target)  src/common/precompiled_headers.h: Qt Core and the
#       standard library, for the Qt Core libraries and tools; quellaris_logfile compiles it
#   quellaris_use_test_headers(target)    tests/support/precompiled_test_headers.h: the above with
#       Qt Widgets and Qt Test, for test programs, their libraries and children;
#       quellaris_process_support compiles it. A macro the header reads must mean the same in all
#       of them, or the header is unusable: each links Qt Widgets and Qt Network (Qt Test's
#       header adds its helpers for those it sees linked), and the folders Qt Test names per test
#       (for QFINDTESTDATA, which no test uses) are left undefined.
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
  target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Network Qt6::Test)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  # Tests are built for what they check, not for speed: lighter optimisation than what ships
  # compiles them in less time.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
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
