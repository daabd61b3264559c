# Installs the build in BUILD_DIR into a fresh STAGING folder, then runs the installed
# command-line tool on a new experiment and checks the installed desktop files.
#   cmake -DBUILD_DIR=... -DSTAGING=... -DBINDIR=bin -DDATADIR=share -DMANDIR=share/man
#         -DDOCDIR=share/doc/talvane -DSOURCE_DIR=... -DAPP_ID=... -DGUI=ON|OFF
#         [-DUPDATE_MIME_DATABASE=path] -P InstallTest.cmake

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
if(NOT EXISTS "${STAGING}/x.conditions.json")
    message(FATAL_ERROR "talvane-cli run wrote no conditions file beside x.qel:\n${output}")
endif()
run_checked("talvane-cli info" "${cli}" info "${experiment}")
foreach(line "Version: 7" "Records: 2" "Conditions: from ${STAGING}/x.conditions.json"
        "     2  nerve")
    string(FIND "${output}" "${line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "talvane-cli info does not print \"${line}\":\n${output}")
    endif()
endforeach()

# A coded exercise, and its key, locked with a passphrase.
set(exercise "${STAGING}/x.qex")
set(passphrase "${STAGING}/passphrase.txt")
file(WRITE "${passphrase}" "correct horse battery\n")
run_checked("talvane-cli exercise make" "${cli}" exercise make --out "${exercise}" --label "Drug X"
            --drug tub=5e-7 --passphrase-file "${passphrase}")
file(READ "${exercise}" head LIMIT 17)
if(NOT head STREQUAL "talvane-exercise\n")
    message(FATAL_ERROR "x.qex does not begin with the line \"talvane-exercise\": ${head}")
endif()
run_checked("talvane-cli exercise key" "${cli}" exercise key "${exercise}"
            --passphrase-file "${passphrase}")
if(NOT output MATCHES "^identity [0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z]-[0-9A-Z][0-9A-Z][0-9A-Z][0-9A-Z]\nDrug X\n  Tubocurarine 5e-07 M\n$")
    message(FATAL_ERROR "talvane-cli exercise key prints:\n${output}")
endif()

run_checked("talvane-cli --version" "${cli}" --version)
file(READ "${SOURCE_DIR}/packaging/debian/changelog" changelog LIMIT 200)
string(REGEX MATCH "^talvane \\(([^)]+)\\)" changelog_line "${changelog}")
set(version "${CMAKE_MATCH_1}")
if(NOT output STREQUAL "talvane-cli ${version}\n")
    message(FATAL_ERROR "talvane-cli --version prints \"${output}\", the changelog's latest "
                        "version is ${version}")
endif()

# The licence, the changelog and the manual pages, where a Debian package keeps them.
expect_file("${DOCDIR}/copyright")
expect_text("${DOCDIR}/copyright" "License: Expat\n")
expect_text("${DOCDIR}/copyright" "Copyright: 2026 The Talvane developers\n")
expect_file("${DOCDIR}/changelog.gz")
expect_file("${MANDIR}/man1/talvane-cli.1.gz")
# Every option the usage names is in the manual page.
run_checked("talvane-cli --help" "${cli}" --help)
file(READ "${BUILD_DIR}/packaging/talvane-cli.1" page)
string(FIND "${page}" "\"The Talvane ${version}\"" found)
if(found EQUAL -1)
    message(FATAL_ERROR "the manual page talvane-cli.1 does not carry the version ${version}")
endif()
string(REGEX MATCHALL "--[a-z]+" options "${output}")
list(REMOVE_DUPLICATES options)
foreach(option ${options})
    string(REPLACE "-" "\\-" roff "${option}")
    string(FIND "${page}" "${roff}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the manual page talvane-cli.1 does not name ${option}")
    endif()
endforeach()

expect_file("${DATADIR}/mime/packages/${APP_ID}.xml")
expect_text("${DATADIR}/mime/packages/${APP_ID}.xml" "type=\"application/x-talvane-experiment\"")
expect_text("${DATADIR}/mime/packages/${APP_ID}.xml" "type=\"application/x-talvane-exercise\"")
if(GUI)
    expect_file("${BINDIR}/talvane")
    expect_file("${DATADIR}/talvane/talvane-help.html")
    expect_file("${DATADIR}/talvane/talvane-teachers-guide.html")
    # The teacher's guide has a menu entry of its own, which opens the installed document.
    expect_text("${DATADIR}/applications/${APP_ID}.TeachersGuide.desktop"
                "Exec=xdg-open \"${STAGING}/${DATADIR}/talvane/talvane-teachers-guide.html\"\n")
    expect_file("${DATADIR}/applications/${APP_ID}.desktop")
    expect_text("${DATADIR}/applications/${APP_ID}.desktop" "Exec=talvane %f\n")
    expect_file("${MANDIR}/man1/talvane.1.gz")
    expect_text("${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
                "<project_license>MIT</project_license>")
    run_checked("talvane --version" "${STAGING}/${BINDIR}/talvane" --version)
    if(NOT output STREQUAL "talvane ${version}\n")
        message(FATAL_ERROR "talvane --version prints \"${output}\", not the changelog's "
                            "version ${version}")
    endif()
    expect_text("${DATADIR}/applications/${APP_ID}.desktop" "Icon=${APP_ID}\n")
    expect_text("${DATADIR}/applications/${APP_ID}.desktop"
                "MimeType=application/x-talvane-experiment;application/x-talvane-exercise;\n")
    expect_file("${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg")
    expect_file("${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
    expect_text("${DATADIR}/metainfo/${APP_ID}.metainfo.xml" "<id>${APP_ID}</id>")
    expect_text("${DATADIR}/metainfo/${APP_ID}.metainfo.xml" "<release version=\"${version}\"")
endif()

# The file type as the desktop sees it: compile the installed definition and look the
# extension and the magic up in the result.
if(UPDATE_MIME_DATABASE)
    run_checked("update-mime-database" "${UPDATE_MIME_DATABASE}" "${STAGING}/${DATADIR}/mime")
    file(STRINGS "${STAGING}/${DATADIR}/mime/magic" magic)
    foreach(type experiment:qel exercise:qex)
        string(REPLACE ":" ";" parts ${type})
        list(GET parts 0 kind)
        list(GET parts 1 extension)
        expect_text("${DATADIR}/mime/globs" "application/x-talvane-${kind}:*.${extension}\n")
        string(FIND "${magic}" "application/x-talvane-${kind}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "the compiled magic has no application/x-talvane-${kind}")
        endif()
    endforeach()
endif()
message(STATUS "installed into ${STAGING} and ran ${cli}")
