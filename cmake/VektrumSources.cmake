# Sources are picked up by name, so that a new file needs no edit here:
#   Qt files end in _view, _dlg, _dialog, _frame, _widget, _doc or _qt (.cpp/.h); they go into vektrum_gui;
#   every other .cpp goes into the core, vektrum_core, which never includes Qt.
set(VEKTRUM_QT_NAME_REGEX "(_view|_dlg|_dialog|_frame|_widget|_doc|_qt)\\.cpp$")

function(vektrum_add_sources dir)
  file(GLOB core CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(gui ${core})
  list(FILTER gui INCLUDE REGEX "${VEKTRUM_QT_NAME_REGEX}")
  list(FILTER core EXCLUDE REGEX "${VEKTRUM_QT_NAME_REGEX}")
  if(core)
    target_sources(vektrum_core PRIVATE ${core})
  endif()
  if(gui AND TARGET vektrum_gui)
    target_sources(vektrum_gui PRIVATE ${gui})
  endif()
endfunction()

# Tests of one folder: NAME_test.cpp link the core (test_DIR); NAME_gui_test.cpp are GUI tests
# that drive real widgets (test_DIR_gui, run with QT_QPA_PLATFORM=offscreen).
function(vektrum_add_tests dir name)
  file(GLOB core CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(gui ${core})
  list(FILTER gui INCLUDE REGEX "_gui_test\\.cpp$")
  list(FILTER core EXCLUDE REGEX "_gui_test\\.cpp$")
  if(core)
    add_executable(test_${name} ${core})
    target_link_libraries(test_${name} PRIVATE vektrum_core GTest::gtest GTest::gtest_main)
    target_compile_definitions(test_${name} PRIVATE VEKTRUM_TEST_DATA="${dir}/data")
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
  endif()
  if(gui AND TARGET vektrum_gui)
    add_executable(test_${name}_gui ${gui} ${PROJECT_SOURCE_DIR}/tests/gui_test_main.cpp)
    target_link_libraries(test_${name}_gui PRIVATE vektrum_gui Qt6::Test GTest::gtest)
    target_include_directories(test_${name}_gui PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name}_gui PRIVATE VEKTRUM_TEST_DATA="${dir}/data")
    gtest_discover_tests(test_${name}_gui DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
