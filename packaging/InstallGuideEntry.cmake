# Installs the teacher's guide's menu entry (GUIDE_ENTRY_IN, a .desktop.in) as GUIDE_ENTRY
# under DATADIR/applications, naming the guide by its full installed path, which is known
# only at install time (cmake --install --prefix, DESTDIR for a package).
set(guide "${CMAKE_INSTALL_PREFIX}/${DATADIR}/talvane/talvane-teachers-guide.html")
file(READ "${GUIDE_ENTRY_IN}" entry)
string(REPLACE "@TALVANE_TEACHERS_GUIDE@" "${guide}" entry "${entry}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${DATADIR}/applications/${GUIDE_ENTRY}")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
