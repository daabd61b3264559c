# The window: Qt widgets, painting and dialogs on top of the core. Every source file of the
# subsystem folders that is not part of the core belongs here.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets PrintSupport Svg)
set(CMAKE_AUTOMOC ON)

file(GLOB talvane_gui_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/model/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/datafile/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/display/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/print/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/controls/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/analysis/*.cpp)
foreach(core_source ${talvane_core_sources})
    list(REMOVE_ITEM talvane_gui_sources ${CMAKE_CURRENT_SOURCE_DIR}/${core_source})
endforeach()
list(REMOVE_ITEM talvane_gui_sources ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)

add_library(talvane_gui STATIC ${talvane_gui_sources})
target_include_directories(talvane_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(talvane_gui PUBLIC talvane_core Qt6::Widgets Qt6::PrintSupport Qt6::Svg)

add_executable(talvane app/main.cpp)
target_link_libraries(talvane PRIVATE talvane_gui)
install(TARGETS talvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The help document sits beside the executable in the build and among the data files when
# installed; the program looks in both places (HelpSourceFolder).
set(talvane_help ${CMAKE_SOURCE_DIR}/docs/help/talvane-help.html)
add_custom_command(TARGET talvane POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${talvane_help} $<TARGET_FILE_DIR:talvane>/
    VERBATIM)
install(FILES ${talvane_help} DESTINATION ${CMAKE_INSTALL_DATADIR}/talvane)
file(RELATIVE_PATH talvane_help_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/talvane)
set_property(SOURCE app/HelpWindow.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS TALVANE_HELP_FROM_BINDIR="${talvane_help_from_bindir}")
