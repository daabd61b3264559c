# The tests of the WebAssembly build, run by node: the core's Qt-free tests (records, numbers,
# files, analysis, the sweep controller) compiled as the browser gets the core, and the records
# of the WebAssembly talvane-cli against the native build's (TALVANE_NATIVE_CLI, a native
# talvane-cli; scripts/build.sh web passes it).
set(googletest_source /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's libgtest-dev)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

find_program(NODE_EXECUTABLE node REQUIRED)

# The core's tests of what the browser edition computes, reads and writes: numbers, the
# recording constants, text (UTF-8 and its escaping), the data file, the model, the experiment
# and its sweeps, the analysis, the display's geometry and the report's content (the picture the
# page exports among it). Not the safe writer's nor the experiment file's, which test
# FIFOs, devices, file attributes and permissions that a browser does not have (the records'
# identity check and the browser tests save and load in the WebAssembly build instead), nor the
# teacher's key's, which the browser edition neither makes nor opens (no libsodium). The
# tests themselves are compiled without optimisation (quicker to build); the core as shipped.
set(web_core_test_sources)
foreach(folder numbers text recording datafile model app analysis display report)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/${folder}/*Test.cpp)
    list(APPEND web_core_test_sources ${found})
endforeach()
list(FILTER web_core_test_sources EXCLUDE REGEX "(ReplacingFile|ExperimentFile|ExerciseKey)Test\\.cpp$")
add_executable(talvane_core_tests_web ${web_core_test_sources}
    ${CMAKE_CURRENT_SOURCE_DIR}/support/TestFiles.cpp)
target_include_directories(talvane_core_tests_web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(talvane_core_tests_web PRIVATE talvane_core gtest_main gmock)
target_compile_options(talvane_core_tests_web PRIVATE -O0)
target_compile_definitions(talvane_core_tests_web PRIVATE
    TALVANE_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus")
target_link_options(talvane_core_tests_web PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1
    -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
# Three cases need what only a real system has: a file size limit (setrlimit), a FIFO and a
# second process to kill (fork).
add_test(NAME web.core_tests_under_node
    COMMAND ${NODE_EXECUTABLE} $<TARGET_FILE:talvane_core_tests_web>
        --gtest_filter=-DataFileTest.ShortWriteOfARecordFails:*ConditionsMismatchTest.*/AFifo:WorkFileRecoveryTest.TheRecordsOfAKilledProgramComeBackWithTheirConditions)
set_tests_properties(web.core_tests_under_node PROPERTIES TIMEOUT 900)

set(TALVANE_NATIVE_CLI "" CACHE FILEPATH "A native talvane-cli, for the records' identity check")
if(TALVANE_NATIVE_CLI)
    add_test(NAME web.records_equal_native
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/records-identity.sh ${TALVANE_NATIVE_CLI}
            $<TARGET_FILE:talvane-cli> ${CMAKE_CURRENT_LIST_DIR}/records-scenarios.txt)
    set_tests_properties(web.records_equal_native PROPERTIES TIMEOUT 600)
else()
    message(STATUS "TALVANE_NATIVE_CLI not set: the records' identity check is not registered")
endif()

# The page in headless Chromium, driven through the controls' roles and accessible names
# (puppeteer-core, pinned in package-lock.json and installed by `npm ci` in this folder).
set(TALVANE_CHROMIUM "" CACHE FILEPATH "Chromium, for the browser tests")
if(TALVANE_NATIVE_CLI AND TALVANE_CHROMIUM AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/node_modules/puppeteer-core)
    add_test(NAME web.page_in_chromium
        COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/browser-tests.mjs
            --page ${PROJECT_BINARY_DIR}/talvane.html --cli ${TALVANE_NATIVE_CLI}
            --chromium ${TALVANE_CHROMIUM})
    set_tests_properties(web.page_in_chromium PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
else()
    message(STATUS "No native talvane-cli, Chromium or puppeteer-core: the browser tests are not registered")
endif()
