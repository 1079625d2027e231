# The API reference of include/halvo/: `cmake --build <dir> --target docs`
# writes HTML into <dir>/docs/html. Doxygen fails on any warning, among them a
# public symbol without documentation; the test api_reference runs it so that
# an undocumented export fails the suite.
# The task page's examples build with the tests, doxygen or not.
if(HALVO_BUILD_TESTS)
  add_library(halvo_api_examples OBJECT ${PROJECT_SOURCE_DIR}/docs/api/tasks_example.cpp)
  target_link_libraries(halvo_api_examples PRIVATE halvo)
endif()
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "doxygen not found: no docs target and no api_reference test")
  return()
endif()
set(HALVO_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${HALVO_DOCS_DIR}/Doxyfile @ONLY)
add_custom_target(docs
  COMMAND ${DOXYGEN_EXECUTABLE} ${HALVO_DOCS_DIR}/Doxyfile
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Writing the API reference into ${HALVO_DOCS_DIR}/html"
  VERBATIM)
if(HALVO_BUILD_TESTS)
  # Into a folder of its own, so that the test and the target never write
  # the same files at once.
  configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${HALVO_DOCS_DIR}/test/Doxyfile @ONLY)
  file(APPEND ${HALVO_DOCS_DIR}/test/Doxyfile "OUTPUT_DIRECTORY = ${HALVO_DOCS_DIR}/test\n")
  add_test(NAME api_reference COMMAND ${DOXYGEN_EXECUTABLE} ${HALVO_DOCS_DIR}/test/Doxyfile
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endif()
