# The product's resources, compiled into the binary that carries them:
# quavorine_product_resources(<target>) (see cmake/Resources.cmake).
set(QUAVORINE_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(quavorine_product_resources target)
  quavorine_resources(${target}
    json defaults ${QUAVORINE_RESOURCES_DIR}/defaults.json)
endfunction()
