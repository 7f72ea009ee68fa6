"""What the Python tests and the benchmark share to drive the real game. One module per thing:

    processes   the least a wait allows (MUST_HAPPEN), run_quiet, stop, HarnessError
    game_lists  the model's own lists: STATE_CODES, STATE_NAMES, STATES, GAME_FILES, NAMED
    xvfb        a private X server on a free display number
    game        one run of the game in an X server: clicks, screenshots, close requests
    paths       the paths CTest passes in: the game, its helper programs, img/'s folder, screens/
    sanitizer   the sanitizer build's environment and what its reports start with
    draw        the game's draw under a fixed clock (SECOND) and a click point in each state
    pictures    the frames the game should show, composited from img/, and the colours
    screens     what each screen should look like (expected frames, masks, checks of a shot)
    session     a game under a fixed clock and its waits for each screen (what the e2e, web
                and Windows tests share)
    waits       wait_until, and the game's five waits, each reached from the start
    desktop     the game under openbox or metacity
    gnome       the game under a headless GNOME Shell
    wine        quivara.exe under Wine
    browser_page
                what the three browser drivers share: the page's scripts, the waits
    web_page    build/web served and opened in headless Chromium
    firefox_page, webkit_page
                the page in Firefox ESR (puppeteer-core) and in WebKitGTK (Selenium)
    fresh_copy  fresh copies of the checkout, and two clean builds of one commit

CTest finds this package through the PYTHONPATH that quivara_python_test (cmake/python.cmake)
sets; bench/run sets the same.
"""
