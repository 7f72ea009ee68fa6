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
