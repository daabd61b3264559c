find_package(Qt6 6.4 REQUIRED COMPONENTS Test)

# Each *WidgetTest.cpp is one Qt Test executable, run without a display.
file(GLOB_RECURSE widget_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*WidgetTest.cpp)
foreach(source ${widget_test_sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source} support/FakePrompter.cpp support/TestFiles.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE TALVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE talvane_gui talvane_cli_lib Qt6::Test)
    add_test(NAME widget.${name} COMMAND ${name})
    # Settings the program remembers (file dialog folders) go to a folder of the test's own,
    # never to the user's.
    set_tests_properties(widget.${name} PROPERTIES TIMEOUT 180
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_PLATFORMTHEME=;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/settings/${name}")
endforeach()
