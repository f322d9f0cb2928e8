# What keeps a build from nothing cheap (./run.sh and ./test.sh on a fresh clone) and a
# rebuild cheaper still:
#  - ccache, when it is installed, caches every compilation (a second clone, a build
#    folder made afresh, a switch between branches);
#  - the Qt headers nearly every source includes are compiled once per build into one
#    precompiled header for the targets that link QtCore only and one for those that
#    link QtWidgets, and each again with QtTest for the tests; every library, program
#    and test reuses them (a test's empty moc file excepted, kv_add_test);
#  - the gold linker, where the toolchain has it, links the seventy programs and tests
#    in half the time of the default linker.
# KV_PCH=OFF and KV_CCACHE=OFF turn the first two off (to compare, or to hunt a fault).

option(KV_CCACHE "Compile through ccache when it is installed" ON)

option(KV_PCH "Precompile the common Qt headers" ON)

# Qt6::Test defines the source and build folder of each test's own directory
# (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR, for QFINDTESTDATA, which no test uses:
# they find their files through KV_SOURCE_ROOT). Taken away, every test compiles alike
# and all can share one precompiled header.
function(kv_test_compile_options target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

find_program(KV_CCACHE_PROGRAM ccache)
if(KV_CCACHE AND KV_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers are cached only with these allowances; -fpch-preprocess lets
  # ccache see which header a source was compiled against.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${KV_CCACHE_PROGRAM})
  if(KV_PCH)
    add_compile_options(-fpch-preprocess)
  endif()
endif()

if(KV_PCH)
  # GCC uses a precompiled header only where every macro defined when it was made is
  # defined alike (more may be), so each is made with the fewest: a target linking
  # QtCore only, one linking QtWidgets only. -Winvalid-pch says in the build log when a
  # source cannot use it, instead of silently compiling slower.
  add_compile_options(-Winvalid-pch)
  add_library(kv_pch_core OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(kv_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(kv_pch_core PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/qt_core.h)
  add_library(kv_pch_widgets OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(kv_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(kv_pch_widgets PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/qt_widgets.h)
  # The tests' own two, with QtTest, which weighs as much again in every test.
  foreach(kind core widgets)
    add_library(kv_pch_test_${kind} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
    target_link_libraries(kv_pch_test_${kind} PRIVATE Qt6::Test)
    if(kind STREQUAL widgets)
      target_link_libraries(kv_pch_test_${kind} PRIVATE Qt6::Widgets)
    endif()
    kv_test_compile_options(kv_pch_test_${kind})
    target_precompile_headers(kv_pch_test_${kind} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/qt_${kind}.h <QtTest>)
  endforeach()
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold KV_HAVE_GOLD_LINKER)
if(KV_HAVE_GOLD_LINKER)
  add_link_options(-fuse-ld=gold)
endif()

# kv_use_qt_pch(core|widgets|test_core|test_widgets TARGET...): the targets compile against
# that precompiled header.
function(kv_use_qt_pch kind)
  if(KV_PCH)
    foreach(target ${ARGN})
      target_precompile_headers(${target} REUSE_FROM kv_pch_${kind})
    endforeach()
  endif()
endfunction()
