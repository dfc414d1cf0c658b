"""The web page of an application outside the tree: scripts/new-app writes one, scripts/web
builds its page with this checkout as its kit, and the page shows what the native build's
golden pictures (the template's) show; given a misuse, the page says so, and with ?strict=1
the machine stops there and the page says that too.

Run by CTest (tests/web/CMakeLists.txt) with LATCHET_SOURCE_DIR, the source tree, and
LATCHET_OUTSIDE_DIR, where the application is kept between runs (its build of the simulator for
the web takes minutes; a run after the first builds only what changed).
"""

import filecmp
import os
import shutil
import subprocess
import tempfile
import unittest

from selenium.webdriver.common.by import By

from pictures import read_png
from test_page import PageTest, SOURCE_DIR


NOTICE_LINE = "      DisplayNotice(kHello.far(), kOk.far(), nullptr);\n"
MISUSE_LINE = "      GetControlPtr(Main_FRM, Hello_BTN)->value = 1;  // a write into a control record\n"


def write_application(source, misuse=False):
    """scripts/new-app's application hello in source, as the template makes it now (with
    misuse, a write into a control record before the notice that Hello opens): its files are
    written afresh, and those that did not change are left as they were (with their times, so
    that its build does again only what changed)."""
    fresh = tempfile.mkdtemp(prefix="latchet-new-app-")
    try:
        made = os.path.join(fresh, "hello")
        subprocess.run([os.path.join(SOURCE_DIR, "scripts", "new-app"), "hello", made],
                       check=True, capture_output=True, timeout=60)
        if misuse:
            program = os.path.join(made, "hello.cpp")
            with open(program) as f:
                text = f.read()
            if NOTICE_LINE not in text:
                raise AssertionError("the template's hello.cpp no longer opens its notice so")
            with open(program, "w") as f:
                f.write(text.replace(NOTICE_LINE, MISUSE_LINE + NOTICE_LINE))
        for folder, _, files in os.walk(made):
            into = os.path.join(source, os.path.relpath(folder, made))
            os.makedirs(into, exist_ok=True)
            for name in files:
                kept = os.path.join(into, name)
                if not os.path.exists(kept) or not filecmp.cmp(os.path.join(folder, name), kept,
                                                               shallow=False):
                    shutil.copy2(os.path.join(folder, name), kept)
    finally:
        shutil.rmtree(fresh)


HELLO_BUTTON = (320, 112)  # the middle of Hello_BTN in the template's resources


class OutsideBuild(PageTest):
    """The application written (misuse: with its misuse), its page built by scripts/web, and a
    site holding a copy of the page."""

    application = "hello"
    misuse = False

    @classmethod
    def setUpClass(cls):
        cls.home = os.environ.get("LATCHET_OUTSIDE_DIR") or tempfile.mkdtemp(
            prefix="latchet-outside-")
        cls.source = os.path.join(cls.home, "hello")
        write_application(cls.source, cls.misuse)
        # A path with a / is an application's directory, taken relative to the caller.
        built = subprocess.run([os.path.join(SOURCE_DIR, "scripts", "web"), "hello/"],
                               cwd=cls.home, capture_output=True, text=True, timeout=1500)
        if built.returncode != 0:
            raise AssertionError("scripts/web hello/ failed (%d): %s" % (built.returncode,
                                                                      built.stderr))
        cls.said = built.stderr
        cls.pages = os.path.join(cls.source, "build", "web", "web")
        super().setUpClass()

    def golden(self, name):
        return read_png(os.path.join(self.source, "golden", name))


class OutsideApplication(OutsideBuild):
    def test_its_page_is_built_in_its_own_tree_and_said_where(self):
        self.assertIn("the page of hello is in %s/" % os.path.join(self.pages, "hello"), self.said)
        self.assertFalse(os.path.exists(os.path.join(SOURCE_DIR, "out", "web", "hello")),
                         "the page was written into the checkout")

    def test_the_page_shows_the_golden_pictures_of_the_native_build(self):
        self.open()
        self.assertShows(self.golden("start.png"), "the first frame")
        self.click(*HELLO_BUTTON)
        self.assertShows(self.golden("hello.png"), "the notice a click on Hello opens")


class OutsideApplicationThatMisuses(OutsideBuild):
    """The page of the same application, given a write into a control record when Hello is
    tapped: the misuse reaches the page through the exceptions of the web build."""

    misuse = True

    def messages(self):
        return "\n".join(self.page("latchetPage.messages"))

    def test_strict_the_misuse_stops_the_machine_and_the_page_says_so(self):
        self.open("?strict=1")
        self.click(*HELLO_BUTTON)
        status = self.ended()
        self.assertNotEqual(status, 0)
        self.assertIn("misuse: the program wrote", self.messages())
        self.assertIn("misuse: the program wrote", self.driver.find_element(By.ID, "messages").text)
        self.assertIn("exit status %d" % status, self.driver.find_element(By.ID, "status").text)

    def test_without_strict_the_misuse_is_said_and_the_program_goes_on(self):
        self.open()
        self.click(*HELLO_BUTTON)
        self.assertIn("misuse: the program wrote", self.messages())
        self.assertFalse(self.page("latchetPage.ended"), "the program ended at the misuse")
        self.assertShows(self.golden("hello.png"), "the notice after the misuse")


if __name__ == "__main__":
    unittest.main()
