# kv_add_test(NAME <name> LABEL <unit|db|server|gui> SOURCES ... LIBS ...)
# One QtTest executable per call, registered with CTest under its label and
# run on the offscreen platform with private config and data folders. It links the
# libraries it tests (never compiles their sources again) and compiles against the
# precompiled Qt headers of what it links.
function(kv_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
  target_compile_definitions(${T_NAME} PRIVATE KV_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
  kv_test_compile_options(${T_NAME})
  # QtCore alone for the tests of the two QtCore layers, QtWidgets for the rest.
  set(pch core)
  foreach(lib ${T_LIBS})
    if(NOT lib MATCHES "^(kv_platform|kv_data|kv_test_support)$")
      set(pch widgets)
    endif()
  endforeach()
  kv_use_qt_pch(test_${pch} ${T_NAME})
  # A test includes its own moc output, so the file AUTOMOC adds beside it is empty: it
  # is compiled without the precompiled header, whose loading alone costs most of a second.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_SOURCE_ROOT=${CMAKE_SOURCE_DIR}")
endfunction()
