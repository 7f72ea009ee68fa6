"""The window tests' won and lost games, played on the page with the browser's draw."""

from e2e import test_play
from web_common import WebSession, web_main


class WebPlayedGames(test_play.PlayedGames):
    def new_session(self):
        return WebSession(self)

    def end_session(self, s):
        # A page has no close request: the game goes on, and nothing went wrong on the way.
        s.no_failure()


if __name__ == "__main__":
    web_main()
