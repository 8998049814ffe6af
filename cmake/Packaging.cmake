# A zip laid out as the player's: `cpack --preset windows` (or `cpack` in the
# build directory) gives Tallowmere-<version>-win64.zip holding
#   Tallowmere-install.txt
#   Tallowmere-LICENSE.txt
#   Tallowmere-THIRD_PARTY_NOTICES.txt
#   data/assets/bell.png
#   plugins/Tallowmere.dll
#   plugins/settings/tallowmere.set
# laid out as the host's folder is, so it unzips into that folder. Built here
# against the stand-in SDK, it is for the simulated host under Wine; the zip
# players get holds the same files, laid out the same way, made by
# scripts/make-player-zip.py from the MSBuild build of Tallowmere.sln
# (.github/workflows/windows.yml; the release_rehearsal test holds it to
# this layout). Only the "player"
# install component goes in, so nothing a test or a helper library installs
# can end up in a player's folder.
include_guard(GLOBAL)

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};player;/")
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
endif()
include(CPack)
