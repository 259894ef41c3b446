# cmake -DSCRATCH=<folder> -P dist_manifest_test.cmake
# The manifest check of cmake/dist-manifest.cmake on a folder of its own:
# the untouched folder passes; a file added, a file changed, a file removed
# and a link pointed elsewhere each fail the check, which names the entry.
cmake_minimum_required(VERSION 3.16)
set(script ${CMAKE_CURRENT_LIST_DIR}/../cmake/dist-manifest.cmake)
set(manifest ${SCRATCH}/manifest.txt)
set(folder ${SCRATCH}/dist)

function(lay_out)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder}/bin)
  file(WRITE ${folder}/bin/tool "the tool")
  file(WRITE ${folder}/settings.ini "[Tolvana]\r\n")
  file(CREATE_LINK bin/tool ${folder}/tool SYMBOLIC)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIST=${folder} -DMANIFEST=${manifest} -DMODE=write -P ${script}
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the manifest was not written")
  endif()
endfunction()

# Runs the check; `expect` "pass" or the text its failure must hold.
function(check what expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIST=${folder} -DMANIFEST=${manifest} -DMODE=check -P ${script}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "pass")
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${what}: the check failed:\n${err}")
    endif()
  elseif(code EQUAL 0 OR NOT err MATCHES "${expect}")
    message(FATAL_ERROR "${what}: the check did not fail naming \"${expect}\" (exit ${code}):\n${err}")
  endif()
endfunction()

lay_out()
check("the folder as laid out" pass)
file(WRITE ${folder}/queue1.ini "a job file")
check("a file added" "new or changed:  file queue1.ini")
lay_out()
file(WRITE ${folder}/settings.ini "[Tolvana]\r\nx = 1\r\n")
check("a file changed" "gone or changed: file settings.ini")
lay_out()
file(REMOVE ${folder}/bin/tool)
check("a file removed" "gone or changed: file bin/tool")
lay_out()
file(REMOVE ${folder}/tool)
file(CREATE_LINK settings.ini ${folder}/tool SYMBOLIC)
check("a link pointed elsewhere" "new or changed:  link tool -> settings.ini")
file(REMOVE_RECURSE ${SCRATCH})
