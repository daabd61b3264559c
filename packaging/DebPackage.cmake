# The Debian package, made by `cpack -G DEB` in the build folder: talvane_<version>_<arch>.deb
# holding what `cmake --install` installs, under /usr.
set(TALVANE_PACKAGE_MAINTAINER "The Talvane developers <noreply@talvane.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvane)
set(CPACK_PACKAGE_VENDOR "The Talvane developers")
set(CPACK_PACKAGE_CONTACT "${TALVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "simulated electrophysiology practical at a rat neuromuscular junction")
set(CPACK_PACKAGE_DESCRIPTION
    "The Talvane is a teaching simulator of a laboratory practical. The student\n\
records a muscle fibre's membrane potential with a simulated microelectrode,\n\
stimulates the nerve or the fibre, applies six drugs (tubocurarine,\n\
tetrodotoxin, mu-conotoxin, neostigmine, 3,4-diaminopyridine, suxamethonium),\n\
changes the bath's ions, and stores, replays, measures, prints, saves and\n\
loads the sweeps.\n\
\n\
The package holds the window, talvane, and its command-line companion,\n\
talvane-cli, which runs experiments for teachers and scripts and inspects and\n\
exports saved experiments.")
set(CPACK_STRIP_FILES ON)
# A source package (`cpack --config CPackSourceConfig.cmake`) leaves out git and build folders.
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages come from dpkg-shlibdeps; Qt's platform plugins and the fonts
# the window asks for ("Arial", "Courier New", "Times New Roman") are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins (>= 6.4), fonts-liberation")
# The teacher's guide's menu entry opens the guide with the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
