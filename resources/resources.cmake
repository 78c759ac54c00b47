# The product's resources, compiled into the binary that carries them:
# quavorine_product_resources(<target>) (see cmake/Resources.cmake).
set(QUAVORINE_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Skin images: PNG resources by numeric id, written at build time by the
# generator in tools/skins into QUAVORINE_SKIN_DIR. To add one, give it a
# painter in tools/skins/Skins.cpp and add its id here.
set(QUAVORINE_SKIN_DIR ${PROJECT_BINARY_DIR}/skins)
set(QUAVORINE_SKIN_IDS
  101 102  # glyph strips of the bitmap font
  700      # knob film strip
)

function(quavorine_product_resources target)
  set(skins "")
  foreach(id ${QUAVORINE_SKIN_IDS})
    list(APPEND skins png ${id} ${QUAVORINE_SKIN_DIR}/${id}.png)
  endforeach()
  quavorine_resources(${target}
    json defaults ${QUAVORINE_RESOURCES_DIR}/defaults.json
    ${skins})
  add_dependencies(${target} quavorine_skin_images)
endfunction()
