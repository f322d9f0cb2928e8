# What keeps a build from nothing cheap (./run.sh and ./test.sh on a fresh clone) and a
# rebuild cheaper still:
#  - ccache, when it is installed, caches every compilation (a second clone, a build
#    folder made afresh, a switch between branches);
#  - the Qt headers nearly every source includes are compiled once per build into one
#    precompiled header for the targets that link QtCore only and one for those that
#    link QtWidgets, and every library, program and test reuses them (a test's empty
#    moc file excepted, kv_add_test).
# KV_PCH=OFF and KV_CCACHE=OFF turn the first two off (to compare, or to hunt a fault).

option(KV_CCACHE "Compile through ccache when it is installed" ON)
option(KV_PCH "Precompile the common Qt headers" ON)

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
  # A precompiled header is used only when the macros it depends on are defined as when it
  # was made; -Winvalid-pch says so in the build log instead of silently compiling slower.
  add_compile_options(-Winvalid-pch)
  add_library(kv_pch_core OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(kv_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(kv_pch_core PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/qt_core.h)
  add_library(kv_pch_widgets OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(kv_pch_widgets PRIVATE Qt6::Widgets Qt6::PrintSupport)
  target_precompile_headers(kv_pch_widgets PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/qt_widgets.h)
endif()

# kv_use_qt_pch(core|widgets TARGET...): the targets compile against that precompiled header.
function(kv_use_qt_pch kind)
  if(KV_PCH)
    foreach(target ${ARGN})
      target_precompile_headers(${target} REUSE_FROM kv_pch_${kind})
    endforeach()
  endif()
endfunction()
