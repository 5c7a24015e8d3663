# Third-party libraries, all from Debian packages listed in deps/debian-packages.txt.
# Each is wrapped in an imported target so modules link them privately by name.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(UNIBREAK REQUIRED IMPORTED_TARGET libunibreak)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
find_package(JPEG REQUIRED)

# The JDK is Debian's OpenJDK 17, chosen explicitly: other JDKs may be installed and JAVA_HOME may
# point at one of them.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
set(JDK_HOME "/usr/lib/jvm/java-17-openjdk-${DEB_ARCH}" CACHE PATH "JDK used for the Java host and JNI")
if(NOT EXISTS "${JDK_HOME}/bin/javac")
    message(FATAL_ERROR "No JDK at ${JDK_HOME}: install openjdk-17-jdk-headless (./build.sh does) or set JDK_HOME")
endif()
set(JAVA_HOME "${JDK_HOME}")
set(ENV{JAVA_HOME} "${JDK_HOME}")
set(Java_JAVA_EXECUTABLE "${JDK_HOME}/bin/java" CACHE FILEPATH "" FORCE)
set(Java_JAVAC_EXECUTABLE "${JDK_HOME}/bin/javac" CACHE FILEPATH "" FORCE)
set(Java_JAR_EXECUTABLE "${JDK_HOME}/bin/jar" CACHE FILEPATH "" FORCE)
find_package(Java 17 REQUIRED COMPONENTS Development)
include(UseJava)
# String concatenation compiled to StringBuilder calls: javac's default links each concatenation
# site through invokedynamic, and the first one a run reaches bootstraps the JDK's method-handle
# machinery, about 10 ms on the engine thread the first time the game calls the host.
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -Xlint:all -Werror -XDstringConcat=inline)
find_package(JNI REQUIRED)
