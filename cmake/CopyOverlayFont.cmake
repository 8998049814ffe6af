# Copies the game's overlay font into the data folder's fonts, where the
# simulated host looks first, when scripts/fetch-overlay-font.sh has fetched
# it; otherwise the host stands DejaVu Sans Bold in. Run at every build, so a
# font fetched after configuring is picked up too.
#
#   cmake -DFONT=<Ubuntu-Bold.ttf> -DFONTS_FOLDER=<data/fonts> -P CopyOverlayFont.cmake
cmake_minimum_required(VERSION 3.25)

if(EXISTS "${FONT}")
  file(MAKE_DIRECTORY "${FONTS_FOLDER}")
  get_filename_component(name "${FONT}" NAME)
  file(COPY_FILE "${FONT}" "${FONTS_FOLDER}/${name}" ONLY_IF_DIFFERENT)
endif()
