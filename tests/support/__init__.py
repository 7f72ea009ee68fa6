"""What the Python tests and the benchmark share to drive the real game. One module per thing:

    processes   the least a wait allows (MUST_HAPPEN), run_quiet, stop, HarnessError
    game_lists  the model's own lists: STATE_CODES, STATE_NAMES, STATES, GAME_FILES, NAMED
    xvfb        a private X server on a free display number
    game        one run of the game in an X server: clicks, screenshots, close requests
    pictures    the frames the game should show, composited from img/, and the colours
    session     the paths CTest passes in, a game under a fixed clock and its waits for each
                screen (what the e2e, web and Windows tests share)
    desktop     the game under openbox or metacity
    gnome       the game under a headless GNOME Shell
    wine        quivara.exe under Wine
    web_page    build/web served and opened in headless Chromium
    fresh_copy  fresh copies of the checkout, and two clean builds of one commit

CTest finds this package through the PYTHONPATH that quivara_python_test (cmake/python.cmake)
sets; bench/run sets the same.
"""
