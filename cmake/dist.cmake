# Lays out the program folder build/dist/ after every build:
#   dist/tolvana          the program
#   dist/bin/             our runners, shims and stand-ins
#   dist/lib/             libraries of ours that outside programs load (libavisynth.so)
#   dist/exe/             the tools tree, made from tools/exe-tree.tsv
#   dist/profiles/, ...   the shipped files of data/
# and then writes its manifest, build/dist-manifest.txt, which the last test
# of a run compares the folder with (tests/CMakeLists.txt).
set(TOLVANA_DIST_MANIFEST ${CMAKE_BINARY_DIR}/dist-manifest.txt)
get_property(dist_targets GLOBAL PROPERTY TOLVANA_DIST_TARGETS)
add_custom_target(tolvana_dist ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLVANA_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${TOLVANA_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -DTABLE=${CMAKE_SOURCE_DIR}/tools/exe-tree.tsv -DDIST=${TOLVANA_DIST_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/layout-exe-tree.cmake
  COMMAND ${CMAKE_COMMAND} -DDIST=${TOLVANA_DIST_DIR} -DMANIFEST=${TOLVANA_DIST_MANIFEST} -DMODE=write
          -P ${CMAKE_SOURCE_DIR}/cmake/dist-manifest.cmake
  COMMENT "Laying out the program folder"
  VERBATIM)
if(dist_targets)
  add_dependencies(tolvana_dist ${dist_targets})
endif()
