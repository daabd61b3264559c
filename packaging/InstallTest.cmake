# Installs the build in BUILD_DIR into a fresh STAGING folder, then runs the installed
# command-line tool on a new experiment and checks the installed desktop files.
#   cmake -DBUILD_DIR=... -DSTAGING=... -DBINDIR=bin -DDATADIR=share -DAPP_ID=...
#         -DGUI=ON|OFF [-DUPDATE_MIME_DATABASE=path] -P InstallTest.cmake

function(run_checked what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_file path)
    if(NOT EXISTS "${STAGING}/${path}" OR IS_DIRECTORY "${STAGING}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endfunction()

function(expect_text path text)
    file(READ "${STAGING}/${path}" content)
    string(FIND "${content}" "${text}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${path} does not contain \"${text}\"")
    endif()
endfunction()

file(REMOVE_RECURSE "${STAGING}")
run_checked("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGING}")

set(cli "${STAGING}/${BINDIR}/talvane-cli")
set(experiment "${STAGING}/x.qel")
run_checked("talvane-cli run" "${cli}" run --out "${experiment}" --stimulus nerve --sweeps 2)
if(NOT EXISTS "${experiment}")
    message(FATAL_ERROR "talvane-cli run wrote no file:\n${output}")
endif()
# The file type's magic: every saved experiment begins with its header's version line.
file(READ "${experiment}" head LIMIT 4 HEX)
if(NOT head STREQUAL "5645523d")
    message(FATAL_ERROR "x.qel begins with the bytes ${head}, not \"VER=\" (5645523d)")
endif()
run_checked("talvane-cli info" "${cli}" info "${experiment}")
foreach(line "Version: 7" "Records: 2")
    string(FIND "${output}" "${line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "talvane-cli info does not print \"${line}\":\n${output}")
    endif()
endforeach()

expect_file("${DATADIR}/mime/packages/${APP_ID}.xml")
expect_text("${DATADIR}/mime/packages/${APP_ID}.xml" "type=\"application/x-talvane-experiment\"")
if(GUI)
    expect_file("${BINDIR}/talvane")
    expect_file("${DATADIR}/talvane/talvane-help.html")
    expect_file("${DATADIR}/talvane/talvane-teachers-guide.html")
    expect_file("${DATADIR}/applications/${APP_ID}.desktop")
    expect_text("${DATADIR}/applications/${APP_ID}.desktop" "Exec=talvane\n")
    expect_text("${DATADIR}/applications/${APP_ID}.desktop" "Icon=${APP_ID}\n")
    expect_text("${DATADIR}/applications/${APP_ID}.desktop"
                "MimeType=application/x-talvane-experiment;\n")
    expect_file("${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg")
    expect_file("${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
    expect_text("${DATADIR}/metainfo/${APP_ID}.metainfo.xml" "<id>${APP_ID}</id>")
endif()

# The file type as the desktop sees it: compile the installed definition and look the
# extension and the magic up in the result.
if(UPDATE_MIME_DATABASE)
    run_checked("update-mime-database" "${UPDATE_MIME_DATABASE}" "${STAGING}/${DATADIR}/mime")
    expect_text("${DATADIR}/mime/globs" "application/x-talvane-experiment:*.qel\n")
    file(STRINGS "${STAGING}/${DATADIR}/mime/magic" magic)
    string(FIND "${magic}" "application/x-talvane-experiment" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the compiled magic has no application/x-talvane-experiment")
    endif()
endif()
message(STATUS "installed into ${STAGING} and ran ${cli}")
