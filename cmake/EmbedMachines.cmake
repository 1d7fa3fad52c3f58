# Compiles every machines/*.json fixture into the simulated machine, so the programs and
# the Wine tests need no files beside them. Editing a fixture re-runs the configuration.
function(kestrel_embed_machines output)
  file(GLOB fixtures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/machines/*.json)
  set(entries "")
  foreach(fixture ${fixtures})
    get_filename_component(name ${fixture} NAME_WE)
    file(READ ${fixture} text)
    string(APPEND entries "    {\"${name}\", R\"KESTREL_JSON(${text})KESTREL_JSON\"},\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fixture})
  endforeach()
  file(WRITE ${output}.tmp
"// Generated from machines/*.json at configuration time; do not edit.
#include <map>
#include <string>

#include \"platform/sim/Machine.h\"

namespace sim {

const std::string* EmbeddedMachine(const std::string& name) {
  static const std::map<std::string, std::string> machines = {
${entries}  };
  auto it = machines.find(name);
  return it == machines.end() ? nullptr : &it->second;
}

}  // namespace sim
")
  configure_file(${output}.tmp ${output} COPYONLY)
endfunction()
