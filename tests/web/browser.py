"""Headless Chromium for the web page's tests and benchmarks: a static file server on
127.0.0.1 and a browser driven through chromedriver (Debian's chromium, chromium-driver and
python3-selenium, which scripts/setup installs)."""

import functools
import http.server
import os
import shutil
import socketserver
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service


class _Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Server:
    """Serves a folder on 127.0.0.1 at a free port, on a thread of its own, and keeps the
    paths asked for."""

    def __init__(self, folder):
        requests = self.requests = []

        class Handler(_Quiet):
            def do_GET(self):
                requests.append(self.path)
                super().do_GET()

        handler = functools.partial(Handler, directory=folder)
        self._httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self._httpd.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()


def find_chromium():
    """The browser: LATCHET_CHROMIUM, else chromium on the PATH."""
    for candidate in (os.environ.get("LATCHET_CHROMIUM"), "chromium", "chromium-browser"):
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    raise RuntimeError("no chromium: install Debian's chromium (scripts/setup) or set "
                       "LATCHET_CHROMIUM to the browser")


def find_driver():
    for candidate in (os.environ.get("LATCHET_CHROMEDRIVER"), "chromedriver",
                      "/usr/bin/chromedriver"):
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    raise RuntimeError("no chromedriver: install Debian's chromium-driver (scripts/setup) or "
                       "set LATCHET_CHROMEDRIVER")


class Browser:
    """Headless Chromium with a fresh profile, its downloads going to a folder of its own."""

    def __init__(self, width=1000, height=800):
        self.profile = tempfile.mkdtemp(prefix="latchet-chromium-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.mkdir(self.downloads)
        options = Options()
        options.binary_location = find_chromium()
        for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--disable-dev-shm-usage",
                         "--user-data-dir=" + os.path.join(self.profile, "data"),
                         "--window-size=%d,%d" % (width, height)):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service(find_driver()), options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
