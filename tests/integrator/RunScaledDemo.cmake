# Runs the demo host on a rolled finger and a slap at device pixel ratios 1, 1.5
# and 2, leaving the screenshots in OUT/dpr-<ratio>/ for a look at how sharp
# window, image and artwork are, and checks that each screenshot has the
# window's size in device pixels (drawn at the ratio, not enlarged afterwards).
function(png_width path result)
  file(READ "${path}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 hex)
  math(EXPR w "0x${hex}")
  set(${result} ${w} PARENT_SCOPE)
endfunction()

# Ratio and the window's minimum width of 896 logical pixels in device pixels.
foreach(pair 1:896 1.5:1344 2:1792)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 ratio)
  list(GET pair 1 expected)
  set(dir "${OUT}/dpr-${ratio}")
  file(REMOVE_RECURSE "${dir}")
  set(ENV{QT_SCALE_FACTOR} ${ratio})
  execute_process(COMMAND ${DEMO} --auto --objects 12,23 --wait-limit 300 --scenario ${SCENARIO} --out ${dir}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the demo at ratio ${ratio} exited with ${rc}:\n${out}${err}")
  endif()
  foreach(shot 12-evaluated.png 23-evaluated.png)
    if(NOT EXISTS "${dir}/${shot}")
      message(FATAL_ERROR "no ${shot} at ratio ${ratio}")
    endif()
    png_width("${dir}/${shot}" width)
    if(NOT width EQUAL expected)
      message(FATAL_ERROR "${shot} at ratio ${ratio} is ${width} pixels wide, not ${expected}")
    endif()
  endforeach()
endforeach()
message("screenshots at device pixel ratios 1, 1.5 and 2: ${OUT}/dpr-*")
