# game_library(<name> <folder>): one static library from every .cpp below <folder>.
set(GAME_LIBRARIES "" CACHE INTERNAL "")
set(GAME_WARNINGS -Wall -Wextra)

function(game_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_compile_options(${name} PRIVATE ${GAME_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/${dir})
  target_include_directories(${name} SYSTEM PUBLIC ${JNI_INCLUDE_DIRS} ${SIMPLEINI_INCLUDE_DIR})
  target_link_libraries(${name} PUBLIC
      ZLIB::ZLIB CURL::libcurl PNG::PNG JPEG::JPEG PkgConfig::WEBP PkgConfig::MINIZIP
      PkgConfig::TINYXML2 Threads::Threads ${JNI_LIBRARIES} ${CMAKE_DL_LIBS})
  if(NOT name STREQUAL "json11" AND NOT name STREQUAL "engine")
    # Everything above the engine sees its public settings (e.g. the activity package).
    target_compile_definitions(${name} PUBLIC $<TARGET_PROPERTY:engine,INTERFACE_COMPILE_DEFINITIONS>)
  endif()
  set(GAME_LIBRARIES ${GAME_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# libgame.so: the deliverable; every static library whole, so the launch hook and the
# JNI entry points are exported.
function(game_shared_object)
  add_library(game SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(game PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${GAME_LIBRARIES}>")
  foreach(lib IN LISTS GAME_LIBRARIES)
    target_link_libraries(game INTERFACE ${lib})
  endforeach()
endfunction()

# game_test(<name> <folder> [LIBS libs...]): one GoogleTest executable from tests/<folder>.
# Without LIBS it links libgame.so, so that the JVM and the tests share one copy.
function(game_test name dir)
  cmake_parse_arguments(T "" "" "LIBS;ENV" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${GAME_WARNINGS})
  if(T_LIBS)
    target_link_libraries(${name} PRIVATE ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE game)
  endif()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Threads::Threads PkgConfig::HTTPLIB)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${HTTPLIB_INCLUDE_DIR})
  target_compile_definitions(${name} PRIVATE
      GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      GAME_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
      GAME_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
      GAME_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(T_ENV)
    # The environment must reach test discovery too, which runs the executable to list its
    # tests; the emulator property is used by both discovery and the test runs.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${T_ENV}")
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
