# The links of the layers' targets for the layer check (tests/tools/layers.py), which holds the
# allowed directions: a line a target, with its folder and what it links, tab-separated, in
# layer_links.tsv of the build tree.
set(layer_links "")
get_property(layer_folders DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
foreach(folder ${layer_folders})
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${folder})
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    string(APPEND layer_links "${target}\t${name}\t"
      "$<TARGET_PROPERTY:${target},LINK_LIBRARIES>;"
      "$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>\n")
  endforeach()
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/layer_links.tsv CONTENT "${layer_links}")
