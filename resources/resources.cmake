# The product's resources, compiled into the binary that carries them:
# quavorine_product_resources(<target>) (see cmake/Resources.cmake).
set(QUAVORINE_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Skin images: PNG resources by numeric id, written at build time by the
# generator in tools/skins into QUAVORINE_SKIN_DIR. To add one, give it a
# painter in tools/skins/Skins.cpp or SkinArt.cpp and add its id here. The
# same generator writes the editor's layout, the resource "xml" "ui", from
# the layout model (tools/skins/Layout.cpp) the backgrounds are painted from.
set(QUAVORINE_SKIN_DIR ${PROJECT_BINARY_DIR}/skins)
set(QUAVORINE_LAYOUT_FILE ${QUAVORINE_SKIN_DIR}/ui.xml)
set(QUAVORINE_SKIN_IDS
  101 102                  # glyph strips of the bitmap font
  211 212 501 502 505 506 507  # preset box
  300 310 900 901          # window and top bar
  801 802 804 805 806 807 808 809 810  # top bar buttons
  600 601 602 603 503 504 508 700 701 402  # main section
  306 311 312 313 320 703 704 705  # left column
  301 302 303 304 305 307 308 309 321  # modulation section
  400 401                  # setup page
  500                      # carried, not placed by the layout
)

function(quavorine_product_resources target)
  set(skins "")
  foreach(id ${QUAVORINE_SKIN_IDS})
    list(APPEND skins png ${id} ${QUAVORINE_SKIN_DIR}/${id}.png)
  endforeach()
  quavorine_resources(${target}
    json defaults ${QUAVORINE_RESOURCES_DIR}/defaults.json
    xml ui ${QUAVORINE_LAYOUT_FILE}
    ${skins})
  add_dependencies(${target} quavorine_skin_images)
endfunction()
