# Fails when an include points up the layers of the product, or when the
# product's core includes Qt. Run as a test: cmake -DROOT=<source dir> -P CheckLayers.cmake
#
# From the top: the C boundary and the session, the windows, the correction
# windows, the request, the evaluation, the vocabulary; texts, ports, the
# toolkit and the resources below them all. A file may include its own folder
# and any folder below it.
set(layers session windows corrections acquisition evaluation objects)
set(below texts platform resources include)

function(rank_of folder out)
  list(FIND layers ${folder} i)
  if(i EQUAL -1)
    list(FIND below ${folder} j)
    if(j EQUAL -1)
      set(${out} "" PARENT_SCOPE)
    else()
      set(${out} 100 PARENT_SCOPE)
    endif()
  else()
    set(${out} ${i} PARENT_SCOPE)
  endif()
endfunction()

set(violations "")
foreach(folder IN LISTS layers below)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  rank_of(${folder} own)
  foreach(src IN LISTS sources)
    file(STRINGS ${ROOT}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        set(target ${CMAKE_MATCH_1})
        rank_of(${target} theirs)
        if(NOT theirs STREQUAL "" AND NOT target STREQUAL folder AND theirs LESS_EQUAL own AND NOT theirs EQUAL 100)
          list(APPEND violations "${src}: ${line} (${folder} is below ${target})")
        endif()
      endif()
      # The toolkit's Qt backend lives in platform/ and is the one place for Qt.
      if(NOT folder STREQUAL "platform" AND line MATCHES "#[ \t]*include[ \t]*<Q[A-Za-z]")
        list(APPEND violations "${src}: ${line} (Qt belongs behind the toolkit's backend)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes that point up the layers:\n  ${text}")
endif()
