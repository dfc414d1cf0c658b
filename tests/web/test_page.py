"""The web page of the lock application and the note pad in headless Chromium, from a server on
127.0.0.1, against the native simulator: the same pictures, the same trace, real clicks and
keys, a session recorded in the page and replayed natively, drive C: in the browser's storage.

Run by CTest (tests/web/CMakeLists.txt) with:
  LATCHET_WEB_DIR       the web build's folder of pages (build/web/web)
  LATCHET_NATIVE_LATCHET, LATCHET_NATIVE_NOTEPAD   the native executables
  LATCHET_SOURCE_DIR    the source tree (for demo/lock.script)
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from browser import Browser, Server
from pictures import canvas_ink, canvas_rgb, differences, read_png

WEB_DIR = os.environ.get("LATCHET_WEB_DIR", "")
NATIVE = {"latchet": os.environ.get("LATCHET_NATIVE_LATCHET", ""),
          "notepad": os.environ.get("LATCHET_NATIVE_NOTEPAD", "")}
SOURCE_DIR = os.environ.get("LATCHET_SOURCE_DIR", "")


def native(application, script, *arguments, drive=None):
    """Plays the script (text) with the native simulator in a fresh directory; its snap lines
    and --snap write there. The directory, and what the run gave."""
    where = tempfile.mkdtemp(prefix="latchet-native-")
    with open(os.path.join(where, "input.script"), "w") as f:
        f.write(script)
    os.makedirs(os.path.join(where, "out", "demo"))
    command = [NATIVE[application], "--script", "input.script", *arguments]
    if drive is not None:
        command += ["--drive", "C=" + drive]
    done = subprocess.run(command, cwd=where, capture_output=True, text=True, timeout=60)
    return where, done


def native_picture(application, script, drive=None):
    """The picture of the display at the end of the native run of the script."""
    where, done = native(application, script, "--snap", "end.png", drive=drive)
    try:
        if done.returncode != 0:
            raise AssertionError("the native run failed (%d): %s" % (done.returncode, done.stderr))
        return read_png(os.path.join(where, "end.png"))
    finally:
        shutil.rmtree(where)


class PageTest(unittest.TestCase):
    """A site on 127.0.0.1 holding a copy of the application's page and the scripts it plays,
    and a browser."""

    application = None
    scripts = {}
    pages = WEB_DIR  # the build's folder of pages

    @classmethod
    def setUpClass(cls):
        cls.site = tempfile.mkdtemp(prefix="latchet-site-")
        shutil.copytree(os.path.join(cls.pages, cls.application), cls.site, dirs_exist_ok=True)
        for name, text in cls.scripts.items():
            with open(os.path.join(cls.site, name), "w") as f:
                f.write(text)
        cls.server = Server(cls.site)
        cls.browser = Browser()
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        shutil.rmtree(cls.site)

    def page(self, expression):
        return self.driver.execute_script("return window.latchetPage && (%s);" % expression)

    def until(self, expression, what, seconds=20):
        end = time.time() + seconds
        while time.time() < end:
            value = self.page(expression)
            if value:
                return value
            time.sleep(0.02)
        self.fail("%s: not within %d s (the page says %r, %r)" % (
            what, seconds, self.driver.find_element(By.ID, "status").text,
            self.page("latchetPage.messages")))

    def open(self, query=""):
        self.driver.get(self.server.url + "index.html" + query)
        self.until("latchetPage.waiting || latchetPage.ended", "the program waits for input")

    def ended(self):
        self.until("latchetPage.ended", "the program ends")
        return self.page("latchetPage.exitStatus")

    def pointer_on(self, x, y):
        """Actions of the mouse that begin on the display's pixel (x, y), wherever the canvas is
        and whatever its scale, and the canvas's scale (page pixels to a display pixel)."""
        canvas = self.driver.find_element(By.ID, "display")
        width, height = self.driver.execute_script(
            "const c = arguments[0]; return [c.width, c.height];", canvas)
        rect = canvas.rect
        dx = (x + 0.5) * rect["width"] / width - rect["width"] / 2
        dy = (y + 0.5) * rect["height"] / height - rect["height"] / 2
        return ActionChains(self.driver).move_to_element_with_offset(canvas, dx, dy), \
            rect["width"] / width

    def click(self, x, y):
        """A real click of the mouse on the display's pixel (x, y)."""
        self.pointer_on(x, y)[0].click().perform()
        self.until("latchetPage.waiting || latchetPage.ended", "the program takes the click")

    def assertShows(self, expected, what):
        shown = canvas_ink(self.driver)
        self.assertEqual(differences(shown, expected), 0, what + ": the page's display differs")


LOCK_BUTTON = (320, 200)
EXIT_BUTTON = (320, 340)
CONTROL_RED = (0xD0, 0x1C, 0x1C)  # the colour of a control's bounds (device/bounds.cpp)


def demo():
    with open(os.path.join(SOURCE_DIR, "demo", "lock.script")) as f:
        return f.read()


class LockApplication(PageTest):
    application = "latchet"
    scripts = {"lock.script": ""}

    @classmethod
    def setUpClass(cls):
        # long.script plays for some seconds (the lock button tapped over and over).
        cls.scripts = {"lock.script": demo(), "bad.script": "tap 320\n",
                       "long.script": "tap 320 200\n" * 300000}
        super().setUpClass()

    def download(self, button, name):
        """Clicks the toolbar's button; the path of the file it downloads."""
        path = os.path.join(self.browser.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        self.driver.find_element(By.ID, button).click()
        end = time.time() + 10
        while not os.path.exists(path) and time.time() < end:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(path), name + " is not downloaded")
        return path

    def test_the_first_frame_and_its_picture_are_the_native_start_picture(self):
        self.open()
        start = native_picture("latchet", "snap start.png\n")
        self.assertShows(start, "the start")
        self.assertTrue(self.page("latchetPage.firstFrame > 0"))
        self.assertEqual(differences(read_png(self.download("picture", "latchet-1.png")), start), 0)
        Select(self.driver.find_element(By.ID, "look")).select_by_value("classic")
        self.assertEqual(self.driver.execute_script(
            "return Array.from(document.getElementById('display').getContext('2d')"
            ".getImageData(100, 300, 1, 1).data.slice(0, 3));"), [255, 255, 255])  # paper
        self.assertShows(start, "the start with the classic look")

    def test_a_click_on_lock_inverts_it_as_natively_and_exit_ends_with_status_0(self):
        self.open()
        start = canvas_ink(self.driver)
        self.click(*LOCK_BUTTON)
        locked = native_picture("latchet", "tap %d %d\n" % LOCK_BUTTON)
        self.assertNotEqual(differences(start, locked), 0)
        self.assertShows(locked, "after a click on Lock")
        self.click(*EXIT_BUTTON)
        self.assertEqual(self.ended(), 0)
        self.assertIn("exit status 0", self.driver.find_element(By.ID, "status").text)
        # The last picture stays.
        self.assertShows(native_picture("latchet", "tap %d %d\ntap %d %d\n" % (LOCK_BUTTON + EXIT_BUTTON)),
                         "at the end")

    def test_the_demo_played_with_a_query_gives_the_native_pictures_and_trace(self):
        self.open("?script=lock.script&trace=1")
        self.assertEqual(self.ended(), 0)
        where, done = native("latchet", demo(), "--snap", "end.png", "--trace", "trace.txt")
        try:
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertShows(read_png(os.path.join(where, "end.png")), "the demo's end")
            with open(os.path.join(where, "trace.txt")) as f:
                native_trace = f.read().splitlines()
            self.assertGreater(len(native_trace), 10)
            self.assertEqual(self.page("latchetPage.trace"), native_trace)
        finally:
            shutil.rmtree(where)

    def test_a_script_chosen_in_the_page_plays_and_restart_runs_afresh(self):
        self.open()
        self.click(*LOCK_BUTTON)
        chosen = os.path.join(self.site, "lock.script")
        self.driver.find_element(By.ID, "play").send_keys(chosen)
        self.assertEqual(self.ended(), 0)
        self.assertShows(native_picture("latchet", demo()), "the chosen script's end")
        self.driver.find_element(By.ID, "restart").click()
        self.until("latchetPage.waiting", "the program runs afresh")
        self.assertShows(native_picture("latchet", "snap start.png\n"), "the start after a restart")

    def test_f2_draws_the_bounds_over_the_canvas_alone_and_a_second_f2_takes_them_away(self):
        self.open()
        start = canvas_rgb(self.driver)
        ActionChains(self.driver).send_keys(Keys.F2).perform()
        self.until("latchetPage.boundsShown", "F2 shows the bounds")
        shown = canvas_rgb(self.driver)
        # The lock button's outline crosses the row through its middle left and right of it,
        # where the display had none of the control's colour.
        row = LOCK_BUTTON[1]
        red = [x for x in range(len(shown[row])) if shown[row][x] == CONTROL_RED]
        self.assertTrue(any(x < LOCK_BUTTON[0] for x in red), red)
        self.assertTrue(any(x > LOCK_BUTTON[0] for x in red), red)
        self.assertTrue(all(start[row][x] != CONTROL_RED for x in red))
        # The picture is of the display alone.
        self.assertEqual(differences(read_png(self.download("picture", "latchet-1.png")),
                                     native_picture("latchet", "snap start.png\n")), 0)
        ActionChains(self.driver).send_keys(Keys.F2).perform()
        self.until("!latchetPage.boundsShown", "a second F2 hides the bounds")
        self.assertEqual(canvas_rgb(self.driver), start, "the canvas after a second F2")
        # The toolbar's button does what F2 does; ?bounds=1 shows them from the start.
        self.driver.find_element(By.ID, "bounds").click()
        self.until("latchetPage.boundsShown", "the toolbar's Bounds shows the bounds")
        self.assertEqual(canvas_rgb(self.driver), shown, "the canvas after the toolbar's Bounds")
        self.open("?bounds=1")
        self.assertTrue(self.page("latchetPage.boundsShown"))
        self.assertEqual(canvas_rgb(self.driver), shown, "the canvas with ?bounds=1")

    def test_f2_while_a_script_plays_shows_the_bounds_until_the_program_ends(self):
        self.driver.get(self.server.url + "index.html?script=long.script")
        self.until("latchetPage.startedAt", "the script starts")
        ActionChains(self.driver).send_keys(Keys.F2).perform()
        self.until("latchetPage.boundsShown || latchetPage.ended", "F2 is taken while it plays")
        self.assertFalse(self.page("latchetPage.ended"), "the script ended before F2 was taken")
        self.until("latchetPage.ended", "the script ends", seconds=120)
        self.assertEqual(self.page("latchetPage.exitStatus"), 0)
        self.assertFalse(self.page("latchetPage.boundsShown"), "the bounds outlive the program")

    def test_a_bad_script_and_its_status_are_shown_in_the_page(self):
        self.open("?script=bad.script")
        self.assertEqual(self.ended(), 2)
        messages = "\n".join(self.page("latchetPage.messages"))
        self.assertIn("bad.script:1:8: missing argument Y", messages)
        self.assertIn("bad.script:1:8", self.driver.find_element(By.ID, "messages").text)
        self.assertIn("exit status 2", self.driver.find_element(By.ID, "status").text)

    def test_a_script_from_another_site_is_refused_in_the_page(self):
        self.driver.get(self.server.url + "index.html?script=http://example.invalid/a.script")
        self.until("latchetPage.messages.length > 0", "the refusal is shown")
        self.assertIn("own site", self.page("latchetPage.messages[0]"))
        self.assertFalse(self.page("latchetPage.waits"))

    def test_a_session_recorded_in_the_page_replays_natively_to_the_same_picture(self):
        self.open()
        self.click(*LOCK_BUTTON)
        self.click(*LOCK_BUTTON)
        self.click(*LOCK_BUTTON)
        with open(self.download("record", "latchet-session.script")) as f:
            session = f.read()
        self.assertEqual(session.count("\ndown "), 3, session)
        self.assertShows(native_picture("latchet", session), "the session replayed natively")

    def test_a_drag_that_leaves_the_canvas_holds_the_pen_on_its_edge(self):
        self.open()
        # Down on Lock, out past the canvas's left edge, and up there: one chain of actions.
        actions, scale = self.pointer_on(*LOCK_BUTTON)
        actions.click_and_hold() \
            .move_by_offset(-LOCK_BUTTON[0] * scale / 2, 0) \
            .move_by_offset(-(LOCK_BUTTON[0] * scale / 2 + 60), 0).release().perform()
        self.until("latchetPage.waiting", "the program takes the drag")
        with open(self.download("record", "latchet-session.script")) as f:
            pen = [line.split() for line in f if line.split()[:1] in (["down"], ["move"], ["up"])]
        self.assertEqual(pen[0], ["down", "320", "200"])
        self.assertEqual(pen[-1], ["up", "0", "200"])
        self.assertShows(native_picture("latchet", "".join(" ".join(p) + "\n" for p in pen)),
                         "after the drag")

    def test_the_keyboard_pen_follows_the_pointer_and_taps_with_ctrl_space(self):
        self.open()
        # Below Lock by four steps of the keyboard pen, and back up onto it with Ctrl+Up.
        self.pointer_on(LOCK_BUTTON[0], LOCK_BUTTON[1] + 64)[0].perform()
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.UP * 4).send_keys(" ") \
            .key_up(Keys.CONTROL).perform()
        self.until("latchetPage.waiting", "the program takes the tap")
        self.assertShows(native_picture("latchet", "tap %d %d\n" % LOCK_BUTTON),
                         "after a tap of the keyboard pen")

    def test_no_request_leaves_the_page_origin(self):
        self.driver.get_log("performance")  # what earlier tests asked for
        self.open("?script=lock.script")
        self.ended()
        asked = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                asked.append(message["params"]["request"]["url"])
        self.assertTrue(asked)
        for url in asked:
            self.assertTrue(url.startswith(self.server.url) or url.startswith("data:"), url)


class NotePad(PageTest):
    """A note written with real clicks and keys and saved; after a reload of the page, loaded
    back from drive C: in the browser's storage."""

    application = "notepad"

    @staticmethod
    def place(symbol):
        """Where a tap on the control with the symbol lands, as the native simulator finds it."""
        where, done = native("notepad", "tap %s\n" % symbol, "--record", "tap.script",
                             drive=tempfile.mkdtemp(prefix="latchet-drive-"))
        try:
            with open(os.path.join(where, "tap.script")) as f:
                for line in f:
                    if line.startswith("down "):
                        return tuple(int(n) for n in line.split()[1:3])
            raise AssertionError("no tap of %s: %s" % (symbol, done.stderr))
        finally:
            shutil.rmtree(where)

    def test_a_note_saved_in_the_page_is_loaded_back_after_a_reload(self):
        note, save, load, turn = (self.place(s)
                                  for s in ("Note_FLD", "Save_BTN", "Load_BTN", "Turn_BTN"))
        self.open()
        self.click(*note)
        ActionChains(self.driver).send_keys("Buy milk").perform()
        self.click(*save)
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.until("latchetPage.waiting && !latchetPage.storing", "the note is stored")
        self.driver.refresh()
        self.until("latchetPage.waiting", "the program waits again after the reload")
        self.click(*load)

        drive = tempfile.mkdtemp(prefix="latchet-drive-")
        try:
            os.mkdir(os.path.join(drive, "NOTES"))
            empty = native_picture("notepad", "tap %d %d\n" % load, drive=drive)
            saving = 'tap %d %d\ntype "Buy milk"\ntap %d %d\nkey Enter\n' % (note + save)
            where, done = native("notepad", saving, drive=drive)
            shutil.rmtree(where)
            self.assertEqual(done.returncode, 0, done.stderr)
            loaded = native_picture("notepad", "tap %d %d\n" % load, drive=drive)
            turned = native_picture("notepad", "tap %d %d\ntap %d %d\n" % (load + turn),
                                    drive=drive)
        finally:
            shutil.rmtree(drive)
        self.assertNotEqual(differences(empty, loaded), 0)
        self.assertShows(loaded, "the note loaded back")
        # The display turned to portrait turns the canvas.
        self.click(*turn)
        self.assertEqual(self.driver.execute_script(
            "const c = document.getElementById('display'); return [c.width, c.height];"),
            [480, 640])
        self.assertShows(turned, "the note pad turned")


if __name__ == "__main__":
    unittest.main(verbosity=2)
