"""The web page's rows of scripts/bench, in headless Chromium from a server on 127.0.0.1:
page load to the first frame, the lock button's select event in the page against the native
simulator, and the size of the lock application's page. Prints the rows as the benchmarks'
table does; exits 1 when a target is missed.

  bench_page.py WEB_DIR NATIVE_LATCHET
"""

import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from browser import Browser, Server

LOADS = 15
TAPS = 20000


def row(what, target, measured, ok):
    print("%-74s %-14s %-14s %s" % (what, target, measured, "pass" if ok else "FAIL"))
    return 0 if ok else 1


def taps(count):
    return "tap 320 200\n" * count


def native_seconds(latchet, script):
    """The best of three native headless runs of the script, whole process."""
    where = tempfile.mkdtemp(prefix="latchet-bench-")
    try:
        with open(os.path.join(where, "taps.script"), "w") as f:
            f.write(script)
        best = None
        for _ in range(3):
            start = time.perf_counter()
            subprocess.run([latchet, "--script", "taps.script"], cwd=where, check=True,
                           capture_output=True)
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        return best
    finally:
        shutil.rmtree(where)


def main():
    # The native runs are made in a directory of their own: the program is named from here.
    web_dir, latchet = sys.argv[1], os.path.abspath(sys.argv[2])
    folder = os.path.join(web_dir, "latchet")
    site = tempfile.mkdtemp(prefix="latchet-bench-site-")
    shutil.copytree(folder, site, dirs_exist_ok=True)
    for name, count in (("few.script", 10), ("many.script", TAPS + 10)):
        with open(os.path.join(site, name), "w") as f:
            f.write(taps(count))
    server = Server(site)
    browser = Browser()
    driver = browser.driver
    missed = 0
    try:
        def until(expression):
            end = time.time() + 120
            while time.time() < end:
                value = driver.execute_script("return window.latchetPage && (%s);" % expression)
                if value:
                    return value
                time.sleep(0.01)
            raise RuntimeError("the page did not get to: " + expression)

        first_frames = []
        for _ in range(LOADS):
            driver.get(server.url + "index.html")
            first_frames.append(until("latchetPage.firstFrame"))
        load = statistics.median(first_frames)
        missed += row("page load to the first frame, headless Chromium, local server (median)",
                      "<= 500 ms", "%.0f ms" % load, load <= 500)

        def page_seconds(script):
            best = None
            for _ in range(3):
                driver.get(server.url + "index.html?script=" + script)
                until("latchetPage.ended")
                elapsed = driver.execute_script(
                    "return (latchetPage.endedAt - latchetPage.startedAt) / 1000;")
                best = elapsed if best is None else min(best, elapsed)
            return best

        page = (page_seconds("many.script") - page_seconds("few.script")) / TAPS
        native = (native_seconds(latchet, taps(TAPS + 10)) -
                  native_seconds(latchet, taps(10))) / TAPS
        ratio = page / native
        missed += row("the lock button's tap and select event, page / native "
                      "(%.1f us, %.1f us)" % (page * 1e6, native * 1e6),
                      "<= 3.00x", "%.2fx" % ratio, ratio <= 3)

        program = sum(os.path.getsize(os.path.join(folder, "latchet" + ext))
                      for ext in (".wasm", ".js"))
        packed = sum(len(gzip.compress(open(os.path.join(folder, "latchet" + ext), "rb").read(), 9))
                     for ext in (".wasm", ".js"))
        missed += row("the lock application's page, wasm + js (gzip: %.2f MiB)" % (packed / 2**20),
                      "<= 1.00 MiB", "%.2f MiB" % (program / 2**20), program <= 2**20)
    finally:
        browser.close()
        server.close()
        shutil.rmtree(site)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
