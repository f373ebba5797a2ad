# Puts a `tonvelo` link on the PATH that leads to the executable in its own directory, where
# its picture files lie beside it. TONVELO_LAUNCHER_DIR (the bin directory, relative to the
# prefix) and TONVELO_LAUNCHER_TARGET (the link's target, relative to that directory) are set
# by the install step that runs this script.
set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TONVELO_LAUNCHER_DIR}")
file(MAKE_DIRECTORY "${bin}")
file(CREATE_LINK "${TONVELO_LAUNCHER_TARGET}" "${bin}/tonvelo" SYMBOLIC)
message(STATUS "Installing: ${bin}/tonvelo -> ${TONVELO_LAUNCHER_TARGET}")
