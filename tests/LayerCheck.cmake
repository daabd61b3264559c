# Fails when an include points up a layer: the core sees neither Qt nor the window nor the
# command-line tool, and the command-line tool does not see the window.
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

check_layer(core "[<\"](Q[A-Za-z]*[>.]|gui/|cli/)" "Qt or a higher layer")
check_layer(cli "[<\"](Q[A-Za-z]*[>.]|gui/)" "Qt or the window")
