# Lays out the page's folder beside the module the build writes there:
# the page's own files, the licence and the third-party notices (as .txt, so
# that a server gives them as text), and under fonts/ each font with its
# licence. A font
# missing on this machine fails the build: without it the page would not
# draw what the program draws.
file(MAKE_DIRECTORY "${PAGE_DIR}/fonts")
foreach(source IN LISTS PAGE_SOURCES)
  get_filename_component(source_name "${source}" NAME)
  file(COPY_FILE "${source}" "${PAGE_DIR}/${source_name}" ONLY_IF_DIFFERENT)
endforeach()
file(COPY_FILE "${REPOSITORY_DIR}/LICENSE" "${PAGE_DIR}/LICENSE.txt" ONLY_IF_DIFFERENT)
file(COPY_FILE "${REPOSITORY_DIR}/THIRD_PARTY_NOTICES.md" "${PAGE_DIR}/THIRD_PARTY_NOTICES.txt" ONLY_IF_DIFFERENT)

function(copy_font file licence licence_name)
  foreach(needed "${file}" "${licence}")
    if(NOT EXISTS "${needed}")
      message(FATAL_ERROR "The page needs ${needed} (scripts/install-deps.sh installs it)")
    endif()
  endforeach()
  get_filename_component(name "${file}" NAME)
  file(COPY_FILE "${file}" "${PAGE_DIR}/fonts/${name}" ONLY_IF_DIFFERENT)
  file(COPY_FILE "${licence}" "${PAGE_DIR}/fonts/${licence_name}" ONLY_IF_DIFFERENT)
endfunction()

get_filename_component(overlay_folder "${OVERLAY_FONT}" DIRECTORY)
copy_font("${OVERLAY_FONT}" "${overlay_folder}/Ubuntu-Font-Licence-1.0.txt"
          "Ubuntu-Bold.LICENCE.txt")
copy_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
          "/usr/share/doc/fonts-dejavu-core/copyright" "DejaVuSans.LICENCE.txt")
copy_font("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
          "/usr/share/doc/fonts-wqy-microhei/copyright" "wqy-microhei.LICENCE.txt")
