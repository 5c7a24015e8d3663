# Helpers that give every module, game subsystem and test suite the same shape:
# a folder of sources, one static library, dependencies stated by target links.

# add_engine_module(NAME [DEPS public targets...] [PRIVATE_DEPS targets...])
# Builds engine/NAME/*.cpp into the static library engine_NAME. A dependency on a module of a
# higher layer (cmake/layers.txt) stops the configuration.
function(add_engine_module name)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    check_layer_dependencies(engine/${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        # A folder whose first sources are still being written: keep the target so that
        # dependents configure, with nothing in it yet.
        add_library(engine_${name} INTERFACE)
        target_include_directories(engine_${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(engine_${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(engine_${name} STATIC ${sources})
    target_include_directories(engine_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY ENGINE_MODULES engine_${name})
endfunction()

# add_game_module(NAME [DEPS targets...] [PRIVATE_DEPS targets...])
# Builds Classes/NAME/*.cpp into the static library game_NAME; its dependencies are checked
# against the layer order as for engine modules.
function(add_game_module name)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    check_layer_dependencies(Classes/${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        # A folder whose first sources are still being written: keep the target so that
        # dependents configure, with nothing in it yet.
        add_library(game_${name} INTERFACE)
        target_include_directories(game_${name} INTERFACE "${PROJECT_SOURCE_DIR}/Classes" "${PROJECT_SOURCE_DIR}")
        target_link_libraries(game_${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(game_${name} STATIC ${sources})
    target_include_directories(game_${name} PUBLIC "${PROJECT_SOURCE_DIR}/Classes" "${PROJECT_SOURCE_DIR}")
    target_link_libraries(game_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY GAME_MODULES game_${name})
endfunction()

# add_test_suite(NAME [LIBS targets...] [ENVIRONMENT VAR=value...])
# Builds every *.cpp of the calling folder into the GoogleTest program test_NAME; CTest runs each
# test case in its own process.
function(add_test_suite name)
    cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(test_${name} ${sources})
    if(SANITIZE MATCHES "address")
        target_sources(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/KeepLibrariesLoaded.cpp")
    endif()
    target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(test_${name} PRIVATE
        PROJECT_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PROJECT_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # The test environment goes through `env` in front of the program, which the test discovery
    # and every test run both go through. Discovery hands PROPERTIES on as one flat list, so an
    # ENVIRONMENT given there would reach the tests with its first variable only.
    set(environment ${ARG_ENVIRONMENT} ${SANITIZER_TEST_ENVIRONMENT})
    if(environment)
        find_program(ENV_PROGRAM env REQUIRED)
        get_target_property(launcher test_${name} CROSSCOMPILING_EMULATOR)
        if(NOT launcher)
            set(launcher "")
        endif()
        list(APPEND launcher "${ENV_PROGRAM}" ${environment})
        set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    endif()
    gtest_discover_tests(test_${name}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${name}."
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# add_subdirectories_present(folder...): adds each folder that has a CMakeLists.txt.
macro(add_subdirectories_present)
    foreach(folder ${ARGN})
        if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt")
            add_subdirectory(${folder})
        endif()
    endforeach()
endmacro()
