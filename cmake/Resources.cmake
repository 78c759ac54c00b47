# Module resources: files compiled into a binary as byte tables that
# platform/win/Resources.h looks up by type and name or by type and numeric id.
#
#   quavorine_resources(<target> <type> <name-or-id> <file> [<type> <name-or-id> <file>]...)
#
# A key of digits only is a numeric id (1..65535), any other key a name. Types
# and names are letters, digits, "_", "-", "." and (names only) spaces; relative
# files are taken from the calling folder. Attach the resources to the binary
# that carries them (the module, a test program, the host): the generated table
# registers itself when that binary loads. The target must link platform_win.
set(QUAVORINE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)

function(quavorine_resources target)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR rest "${n} % 3")
  if(n EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "quavorine_resources(${target}): give <type> <name-or-id> <file> triples")
  endif()
  get_property(seen TARGET ${target} PROPERTY QUAVORINE_RESOURCE_KEYS)
  get_property(calls TARGET ${target} PROPERTY QUAVORINE_RESOURCE_CALLS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(TARGET ${target} PROPERTY QUAVORINE_RESOURCE_CALLS ${calls})

  set(content "")
  set(files "")
  while(args)
    list(POP_FRONT args type key file)
    if(NOT type MATCHES "^[A-Za-z0-9_.-]+$")
      message(FATAL_ERROR "quavorine_resources(${target}): bad resource type '${type}'")
    endif()
    if(key MATCHES "^[0-9]+$")
      if(key LESS 1 OR key GREATER 65535)
        message(FATAL_ERROR "quavorine_resources(${target}): resource id ${key} outside 1..65535")
      endif()
      math(EXPR key "${key}")  # drop leading zeros
    elseif(NOT key MATCHES "^[A-Za-z0-9_. -]+$")
      message(FATAL_ERROR "quavorine_resources(${target}): bad resource name '${key}'")
    endif()
    string(TOLOWER "${type}/${key}" ident)
    if(ident IN_LIST seen)
      message(FATAL_ERROR "quavorine_resources(${target}): resource ${type} '${key}' given twice")
    endif()
    list(APPEND seen "${ident}")
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(APPEND content "list(APPEND RESOURCES [==[${type}]==] [==[${key}]==] [==[${file}]==])\n")
    list(APPEND files ${file})
  endwhile()
  set_property(TARGET ${target} PROPERTY QUAVORINE_RESOURCE_KEYS "${seen}")

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(list_file ${dir}/resources_${calls}.cmake)
  set(output ${dir}/resources_${calls}.cpp)
  file(GENERATE OUTPUT ${list_file} CONTENT "${content}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUTPUT=${output} -P ${QUAVORINE_EMBED_SCRIPT}
    DEPENDS ${files} ${list_file} ${QUAVORINE_EMBED_SCRIPT}
    COMMENT "Compiling resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# The product's own resources (resources/resources.cmake):
# quavorine_product_resources(<target>).
include(${PROJECT_SOURCE_DIR}/resources/resources.cmake OPTIONAL)
