# Fails when an include points up a layer: the core sees neither Qt nor the window, the
# command-line tool or the browser binding; those three do not see each other.
#   cmake -DSRC=<source>/src -P LayerCheck.cmake
function(check_layer folder pattern what)
    file(GLOB_RECURSE files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
    foreach(file ${files})
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*${pattern}")
        foreach(line ${lines})
            file(RELATIVE_PATH name ${SRC} ${file})
            message(SEND_ERROR "${name} includes ${what}: ${line}")
        endforeach()
    endforeach()
endfunction()

check_layer(core "[<\"](Q[A-Za-z]*[>.]|gui/|cli/|web/)" "Qt or a higher layer")
check_layer(cli "[<\"](Q[A-Za-z]*[>.]|gui/|web/)" "Qt, the window or the browser binding")
check_layer(web "[<\"](Q[A-Za-z]*[>.]|gui/|cli/)" "Qt, the window or the command-line tool")
