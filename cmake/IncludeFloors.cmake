# Each target sees only the source folders it may include. Sources include by path from the
# top ("disklib/device/DiskDevice.h"), so a target's include root is a folder of its own in
# the build tree holding links to just those folders: an include that points up a floor
# (platform -> disklib, disklib -> ui or app, ui -> disklib or app, maintenance -> ui or app)
# finds no file and does not compile. What a target's headers show reaches the targets that link
# it (PUBLIC); the rest stays PRIVATE.
function(kestrel_include_folders target scope)
  set(root ${CMAKE_BINARY_DIR}/floors/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
