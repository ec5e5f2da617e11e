# The host stand-in of the app's Java side (java/), compiled with javac into one jar. The JVM
# that the runner and the tests start in-process takes it as its class path; its classes load
# libgame.so with System.load, so libgame.so is built after the jar.
include(UseJava)

set(GAME_ACTIVITY_PACKAGE "org/game/app" CACHE STRING "Package of the app's activity, slash form")
string(REPLACE "/" "." GAME_ACTIVITY_PACKAGE_DOTS "${GAME_ACTIVITY_PACKAGE}")
# JNI name mangling of the package: "_" becomes "_1", "/" becomes "_".
string(REPLACE "_" "_1" GAME_ACTIVITY_JNI_PACKAGE "${GAME_ACTIVITY_PACKAGE}")
string(REPLACE "/" "_" GAME_ACTIVITY_JNI_PACKAGE "${GAME_ACTIVITY_JNI_PACKAGE}")

set(GAME_JAVA_GENERATED ${CMAKE_BINARY_DIR}/java-src)
configure_file(${CMAKE_SOURCE_DIR}/java/gamehost/BuildInfo.java.in
               ${GAME_JAVA_GENERATED}/gamehost/BuildInfo.java @ONLY)
foreach(cls IN ITEMS AppActivity NativeUtils)
  configure_file(${CMAKE_SOURCE_DIR}/java/activity/${cls}.java.in
                 ${GAME_JAVA_GENERATED}/${GAME_ACTIVITY_PACKAGE}/${cls}.java @ONLY)
endforeach()

file(GLOB_RECURSE GAME_JAVA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/java/*.java)
set(GAME_HOST_JAR_DIR ${CMAKE_BINARY_DIR}/java)
set(CMAKE_JAVA_COMPILE_FLAGS -encoding UTF-8 -Xlint:all -Werror)
add_jar(game_host_jar
    SOURCES ${GAME_JAVA_SOURCES}
            ${GAME_JAVA_GENERATED}/gamehost/BuildInfo.java
            ${GAME_JAVA_GENERATED}/${GAME_ACTIVITY_PACKAGE}/AppActivity.java
            ${GAME_JAVA_GENERATED}/${GAME_ACTIVITY_PACKAGE}/NativeUtils.java
    OUTPUT_NAME gamehost
    OUTPUT_DIR ${GAME_HOST_JAR_DIR})
set(GAME_HOST_JAR ${GAME_HOST_JAR_DIR}/gamehost.jar CACHE INTERNAL "")

if(TARGET engine)
  target_compile_definitions(engine
      PUBLIC GAME_ACTIVITY_PACKAGE="${GAME_ACTIVITY_PACKAGE}"
             GAME_ACTIVITY_JNI_PACKAGE=${GAME_ACTIVITY_JNI_PACKAGE}
      PRIVATE GAME_HOST_JAR_PATH="${GAME_HOST_JAR}")
endif()
# Everything that links the engine (libgame.so, the tests, the runner) needs the jar built.
if(TARGET engine)
  add_dependencies(engine game_host_jar)
endif()
