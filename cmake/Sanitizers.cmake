# Instrumented builds. SANITIZE names the sanitizers every target of the build is compiled with:
# "address,undefined" or "thread" (clang or gcc), empty for a normal build. Any report ends the
# program, so a test that triggers one fails. FUZZ_COVERAGE adds libFuzzer's coverage
# instrumentation to every target (clang only), so the fuzz targets see into the libraries they
# call and not only into their own few lines.
set(SANITIZE "" CACHE STRING "Sanitizers for the whole build: address,undefined or thread; empty for none")
option(FUZZ_COVERAGE "Instrument every target for libFuzzer's coverage (clang only)" OFF)

set(SANITIZER_JAVA_HOME "")
if(SANITIZE)
    add_compile_options(-fsanitize=${SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${SANITIZE})
endif()
if(FUZZ_COVERAGE)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "FUZZ_COVERAGE needs clang (configure with CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# ThreadSanitizer needs a memory layout that a kernel's full address randomisation can break
# ("unexpected memory mapping"). NO_ASLR_LAUNCHER runs a program with randomisation turned off where
# setarch can do that here (empty otherwise); in the ThreadSanitizer build every program runs under
# it (CTest's test discovery and test runs both go through the emulator setting).
set(NO_ASLR_LAUNCHER "")
find_program(SETARCH_PROGRAM setarch)
if(SETARCH_PROGRAM)
    execute_process(COMMAND "${SETARCH_PROGRAM}" -R true RESULT_VARIABLE setarch_result
        OUTPUT_QUIET ERROR_QUIET)
    if(setarch_result EQUAL 0)
        set(NO_ASLR_LAUNCHER "${SETARCH_PROGRAM};-R")
    endif()
endif()
if(SANITIZE MATCHES "thread")
    set(CMAKE_CROSSCOMPILING_EMULATOR "${NO_ASLR_LAUNCHER}")
endif()

# What every test of an instrumented build runs with: stacks for undefined behaviour, and the
# suppressions for system libraries that LeakSanitizer and ThreadSanitizer cannot see into.
set(SANITIZER_TEST_ENVIRONMENT "")
if(SANITIZE MATCHES "undefined")
    list(APPEND SANITIZER_TEST_ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
# The leak check does not follow __tls_get_addr (intercept_tls_get_addr=0): clang 14's runtime
# records a block of dynamic thread-local storage at a bogus address (0xe60) once llvmpipe runs
# seven to nine rasterizer threads, and the leak check's tracer then dies reading it ("Tracer
# caught signal 11"), at every run of a GL test on a machine of that size. Without the
# interception the check leaves dynamic thread-local storage out of its roots, which can only add
# reports, never hide one.
if(SANITIZE MATCHES "address")
    list(APPEND SANITIZER_TEST_ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt"
        "ASAN_OPTIONS=intercept_tls_get_addr=0")
endif()
if(SANITIZE MATCHES "thread")
    list(APPEND SANITIZER_TEST_ENVIRONMENT
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt")
endif()

# A `java` started by a test loads the instrumented native library into an uninstrumented program,
# so the sanitizer's runtime has to be preloaded, first of all libraries. Tests start the java of
# SANITIZER_JAVA_HOME, a JDK home whose bin/java does that and then runs the real one. Every
# program of the build links the same shared runtime (gcc's default; clang links it statically
# unless told), because a program that such a java starts (layoutc, run by the desktop host's
# reload) inherits the preload, and two different runtimes in one process refuse to start.
if(SANITIZE MATCHES "address")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libclang_rt.asan-x86_64.so
            OUTPUT_VARIABLE sanitizer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    else()
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libasan.so
            OUTPUT_VARIABLE sanitizer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(NOT IS_ABSOLUTE "${sanitizer_runtime}" OR NOT EXISTS "${sanitizer_runtime}")
        message(FATAL_ERROR "No shared AddressSanitizer runtime for ${CMAKE_CXX_COMPILER} "
            "(install libclang-rt-14-dev for clang); java cannot load the instrumented library without it")
    endif()
    get_filename_component(SANITIZER_RUNTIME "${sanitizer_runtime}" REALPATH)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        get_filename_component(sanitizer_runtime_dir "${SANITIZER_RUNTIME}" DIRECTORY)
        add_link_options(-shared-libsan "LINKER:-rpath,${sanitizer_runtime_dir}")
    endif()
    set(SANITIZER_JAVA_HOME "${PROJECT_BINARY_DIR}/sanitized-jdk")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/sanitized-java.in" "${SANITIZER_JAVA_HOME}/bin/java"
        @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
endif()

# The java a test starts as its own process.
if(SANITIZER_JAVA_HOME)
    set(TEST_JAVA_EXECUTABLE "${SANITIZER_JAVA_HOME}/bin/java")
else()
    set(TEST_JAVA_EXECUTABLE "${Java_JAVA_EXECUTABLE}")
endif()
