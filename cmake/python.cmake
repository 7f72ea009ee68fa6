# Python for the build and for the tests, found with FindPython (no fixed path).
#
# The build needs any Python 3: tools/window_icon.py reads the committed icons with the standard
# library alone. The tests that look at pictures and drive the game (labels art, e2e, timing,
# sanitized, install, setup) need numpy and PIL as well (Debian's python3-numpy and python3-pil,
# which scripts/setup --with-tests installs): QUIVARA_TEST_PYTHON is the found Python when it has
# them, else the first python3 on the PATH that has them (with a pyenv or a virtual environment
# first on the PATH, Debian's own). -DQUIVARA_TEST_PYTHON=<path> chooses one. Configuring never
# stops for them: without such a Python those tests fail and say which module is missing.

find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

function(quivara_python_has_test_modules result candidate)
    execute_process(COMMAND "${candidate}" -c "import numpy, PIL"
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
    if(NOT status EQUAL 0)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

if(NOT QUIVARA_TEST_PYTHON)
    set(quivara_ok TRUE)
    quivara_python_has_test_modules(quivara_ok "${Python3_EXECUTABLE}")
    if(quivara_ok)
        set(QUIVARA_TEST_PYTHON "${Python3_EXECUTABLE}" CACHE FILEPATH
            "Python 3 with numpy and PIL, for the tests")
    else()
        find_program(QUIVARA_TEST_PYTHON NAMES python3 VALIDATOR quivara_python_has_test_modules
            DOC "Python 3 with numpy and PIL, for the tests")
        if(NOT QUIVARA_TEST_PYTHON)
            message(STATUS "quivara: no Python 3 with numpy and PIL; the art, window and install "
                "tests will fail until python3-numpy and python3-pil are installed "
                "(scripts/setup --with-tests); the unit tests need neither")
            unset(QUIVARA_TEST_PYTHON CACHE)
            set(QUIVARA_TEST_PYTHON "${Python3_EXECUTABLE}")
        endif()
    endif()
endif()

# quivara_python_test(<name> COMMAND <argv>... LABELS <label>... [TIMEOUT <seconds>]
#     [WORKING_DIRECTORY <dir>] [BUILT_GAME] [ENVIRONMENT <VAR=value>...]
#     [USES <thing>...] [PROPERTIES <property> <value>...])
# A test written in Python. Its modules find the tests' support package (tests/support, imported
# as `support`), the calling folder's own modules and the picture generator's (tools/art)
# through PYTHONPATH. BUILT_GAME passes in the built game and the test programs and shims that
# drive it (read by support.paths and support.game); ENVIRONMENT adds the folder's own
# variables. The folder defaults to the sources.
#
# Tests run side by side (ctest -j), so each one gets what it could otherwise meet another test
# on: its own range of X display numbers (QUIVARA_TEST_DISPLAYS, read by support.xvfb), and,
# with USES browser, its own temporary folder (TMPDIR) for the browser's fresh profile and the
# page's copies. USES chroot_<release> or host_packages declares a shared thing instead: CTest
# then runs no two tests that share it at once. tests/test_declarations.py checks this
# against what each test's modules start.
set_property(GLOBAL PROPERTY QUIVARA_DISPLAY_RANGES 0)
if(QUIVARA_SANITIZE)
    # The sanitizer build's tests may run while the plain build's still do.
    set(QUIVARA_FIRST_TEST_DISPLAY 3000)
else()
    set(QUIVARA_FIRST_TEST_DISPLAY 100)
endif()
set(QUIVARA_DISPLAYS_PER_TEST 20)

function(quivara_python_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "BUILT_GAME" "TIMEOUT;WORKING_DIRECTORY"
        "COMMAND;LABELS;ENVIRONMENT;PROPERTIES;USES")
    get_property(ranges GLOBAL PROPERTY QUIVARA_DISPLAY_RANGES)
    math(EXPR first "${QUIVARA_FIRST_TEST_DISPLAY} + ${ranges} * ${QUIVARA_DISPLAYS_PER_TEST}")
    math(EXPR last "${first} + ${QUIVARA_DISPLAYS_PER_TEST} - 1")
    math(EXPR ranges "${ranges} + 1")
    set_property(GLOBAL PROPERTY QUIVARA_DISPLAY_RANGES ${ranges})
    set(locks)
    set(own_tmp)
    foreach(use IN LISTS arg_USES)
        if(use STREQUAL "browser")
            set(own_tmp ${CMAKE_BINARY_DIR}/test-tmp/${name})
            file(MAKE_DIRECTORY ${own_tmp})
        elseif(use MATCHES "^(chroot_[a-z0-9]+|host_packages)$")
            list(APPEND locks ${use})
        else()
            message(FATAL_ERROR "quivara_python_test(${name}): USES ${use}: not a thing tests share")
        endif()
    endforeach()
    if(NOT arg_WORKING_DIRECTORY)
        set(arg_WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    endif()
    set(environment
        PYTHONPATH=${PROJECT_SOURCE_DIR}/tests:${CMAKE_CURRENT_SOURCE_DIR}:${PROJECT_SOURCE_DIR}/tools/art
        PYTHONDONTWRITEBYTECODE=1)
    if(arg_BUILT_GAME)
        list(APPEND environment
            QUIVARA_BINARY=$<TARGET_FILE:quivara>
            QUIVARA_CLOSE_WINDOW=$<TARGET_FILE:close_window>
            QUIVARA_PRINT_DRAW=$<TARGET_FILE:print_draw>
            QUIVARA_TIME_SHIM=$<TARGET_FILE:time_shim>
            QUIVARA_TEXTURE_SHIM=$<TARGET_FILE:texture_shim>
            QUIVARA_STALL_SHIM=$<TARGET_FILE:stall_shim>
            QUIVARA_ROOT=${PROJECT_SOURCE_DIR}
            QUIVARA_SCREENS=${CMAKE_BINARY_DIR}/screens
            QUIVARA_LSAN_SUPPRESSIONS=${PROJECT_SOURCE_DIR}/tests/shims/lsan.supp)
    endif()
    list(APPEND environment QUIVARA_TEST_DISPLAYS=${first}-${last})
    if(own_tmp)
        list(APPEND environment TMPDIR=${own_tmp})
    endif()
    list(APPEND environment ${arg_ENVIRONMENT})
    add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS "${arg_LABELS}")
    if(arg_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
    if(arg_PROPERTIES)
        set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
    endif()
endfunction()
