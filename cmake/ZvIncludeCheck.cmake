# Run at build time by zv_forbid_includes: fails when a header or source under FOLDER includes a
# header under one of FORBIDDEN (folders from the source root, separated by "|"), naming the line.
file(GLOB_RECURSE files "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${FORBIDDEN})/")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${FOLDER} stands below ${FORBIDDEN} and must not include from there:${found}")
endif()
file(TOUCH "${STAMP}")
