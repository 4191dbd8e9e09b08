#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
#
# SPDX-License-Identifier: MIT

"""The web page in a real browser: Chromium, headless, driven by Selenium.

Every case of a table, and seeded random inputs, go through the page's run(), and each must give
byte for byte the stdout, the stderr and the status of the native program built in the same tree.
The forms are driven as a user would, by the keyboard alone: fields found by their labels, text
typed, Enter pressed, the answer read as the page shows it. The language follows the browser's and
the switch changes it; the page makes no request, and works with the browser's network cut off.

  python3 web/test-page.py PAGE BUILD [--screenshot PATH] [unittest options]

  PAGE               the page, such as build/wasm32-wasi/parkfee-tempclass-1.0.0-web.html
  BUILD              the native build to compare with, holding parkfee/parkfee and
                     tempclass/tempclass: build/dev or build/release
  --screenshot PATH  also writes a picture of the page, both programs run, at a desktop's
                     width to PATH (for the README: docs/web-page.png)
  --phone PATH       the same, at a phone's width

The browser is CHROMIUM, else chromium on PATH; its driver CHROMEDRIVER, else chromedriver on
PATH. TEST_SEED changes the random inputs' seed, which a failure names.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None

PROGRAMS = ("parkfee", "tempclass")

# Inputs whose answers the programs' suites pin down, in both programs' shapes: every band and its
# edges, the token rules, and every refusal.
TABLE = {
    "parkfee": [
        b"2 10", b"0 2", b"1 0", b"5 -7", b"1 -2147483648", b"1 3", b"1 4", b"1 47", b"1 48",
        b"1 2147483647", b"-5 2", b"1\n10\n", b" \t\n\v\f\r1\r\n\v\f\t 10", b"+1 +4", b"1 -0",
        b"0001 000000000000000000000000000047", b"1 10abc", b"1 4-5", b"1 5/", b"1 0x10",
        b"7x 10", b"1 48 garbage 4 \xff", b"", b" \n\t\r\n", b"5", b"5\n", b"abc 4", b"1 x", b"1 -",
        b"1 + 4", b"1 --4", b"1 .5", b"1 \x004", "1 \u0661".encode(), b"2147483648 4",
        b"1 2147483648", b"1 -2147483649", b"1 " + b"9" * 100, b"1 " + b"0" * 100000 + b"3",
    ],
    "tempclass": [
        b"10 20 lisboa", b"0 35 faro", b"-22 0 x", b"-20 0 x", b"0 -10 x", b"0 -11 x", b"0 9 x",
        b"0 10 x", b"0 11 x", b"0 12 x", b"0 19 x", b"0 20 x", b"0 21 x", b"0 22 x", b"0 29 x",
        b"0 30 x", b"0 31 x", b"0 32 x", b"0 34 x", b"0 35 x", b"0 40 x", b"0 41 x", b"-1 10 x",
        b"3 9 x", b"2147483647 2147483647 x", b"-2147483648 -2147483648 x",
        b"10 20 uma-cidade-com-um-nome-muito-longo", "10 20 évora".encode(), b"10\n20\nlisboa\n",
        b"", b"10", b"10 20", b"10 20 \n\t ", b"lisboa 10 20", b"10 lisboa", b"10x 20 lisboa",
        b"10 - lisboa", b"10 +", b"1.5 20 lisboa", b"2147483648 0 x", b"0 -2147483649 x",
        b"9" * 100 + b" 0 x",
    ],
}
RANDOM_INPUTS = 250
SELECT_ALL = object()


def random_input(rng):
    """One input built of the pieces that decide the programs' answers, and some that should not."""
    numbers = ["0", "2", "3", "4", "9", "10", "11", "19", "20", "21", "29", "30", "31", "34", "35", "40",
               "47", "48", "2147483647", "2147483648", "21474836470", "-2147483648", "-2147483649"]
    words = ["lisboa", "faro", "x", "évora", "0x1", "abc", "-", "+", "--4", "1.5", "a" * 20]
    spaces = [" ", "\t", "\n", "\r\n", "\v", "\f", "  "]
    pieces = []
    for _ in range(rng.randint(0, 5)):
        roll = rng.random()
        if roll < 0.5:
            n = rng.choice(numbers + [str(rng.randint(-100, 100))])
            sign = rng.choice(["", "", "+", "-"]) if n[0] != "-" else ""
            zeros = "0" * rng.choice([0, 0, 0, 1, 30])
            pieces.append(sign + zeros + n)
        elif roll < 0.8:
            pieces.append(rng.choice(words))
        else:
            pieces.append(bytes(rng.randrange(256) for _ in range(rng.randint(1, 4))).decode("latin-1"))
        pieces.append("".join(rng.choice(spaces) for _ in range(rng.randint(0, 2))))
    data = "".join(pieces).encode("utf-8", "surrogatepass")
    return data[: rng.randint(0, len(data))] if rng.random() < 0.1 else data


def native(program, data):
    done = subprocess.run([str(Path(ARGS.build) / program / program)], input=data, capture_output=True,
                          check=False)
    return {"stdout": done.stdout, "stderr": done.stderr, "status": done.returncode}


def find_on_path(variable, name):
    found = os.environ.get(variable) or shutil.which(name)
    if not found:
        sys.exit(f"{sys.argv[0]}: no {name}: install it (Debian: apt-get install chromium chromium-driver) "
                 f"or name it in {variable}")
    return found


class Browser:
    """One headless Chromium with a profile of its own, in the languages given."""

    def __init__(self, languages="en-GB,en", width=1024, height=900):
        self.profile = tempfile.TemporaryDirectory()
        options = webdriver.ChromeOptions()
        options.binary_location = find_on_path("CHROMIUM", "chromium")
        for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", f"--user-data-dir={self.profile.name}",
                     f"--window-size={width},{height}", f"--lang={languages.split(',')[0]}"):
            options.add_argument(flag)
        # Chromium's sandbox refuses to start as root, as CI runs; as anyone else it stays on.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {"intl.accept_languages": languages})
        service = Service(executable_path=find_on_path("CHROMEDRIVER", "chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(120)
        self.open()

    def open(self):
        self.driver.get(Path(ARGS.page).resolve().as_uri())
        WebDriverWait(self.driver, 10).until(lambda d: d.execute_script("return typeof window.run === 'function'"))

    def run_all(self, program, inputs):
        """What run() gives for each input, its outputs as bytes."""
        results = self.driver.execute_async_script(
            """
            const [program, inputs, done] = arguments;
            (async () => {
              const results = [];
              for (const input of inputs) results.push(await run(program, Uint8Array.from(input)));
              return results;
            })().then(done, (e) => done({error: String(e)}));
            """, program, [list(data) for data in inputs])
        if isinstance(results, dict):
            raise AssertionError(f"run() failed: {results['error']}")
        return [{"stdout": r["stdout"].encode("latin-1"), "stderr": r["stderr"].encode("latin-1"),
                 "status": r["status"]} for r in results]

    def focused(self):
        """The focused element, named as a user would find it: by its label, or by its text."""
        return self.driver.execute_script(
            """
            const e = document.activeElement;
            const label = e.labels && e.labels[0];
            return (label ? label.textContent : e.textContent).trim();
            """)

    def keys(self, *keys):
        """Presses each key, or types each text, in turn; SELECT_ALL is Ctrl+A."""
        chain = webdriver.ActionChains(self.driver)
        for key in keys:
            if key is SELECT_ALL:
                chain.key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL)
            else:
                chain.send_keys(key)
        chain.perform()

    def shown(self, program, part):
        """What the page shows of a result: its stdout, stderr or status, as a user reads it."""
        place = f"#{program}-result dd.{part}"
        WebDriverWait(self.driver, 10).until(lambda d: d.find_elements(By.CSS_SELECTOR, place))
        return self.driver.find_element(By.CSS_SELECTOR, place).text

    def field(self, label, program=None):
        """The field whose label reads `label` (in the form of `program`, where both forms have
        one), found as a user of a screen reader finds it."""
        within = self.driver.find_element(By.CSS_SELECTOR, f"form[data-program={program}]") if program else self.driver
        for element in within.find_elements(By.TAG_NAME, "label"):
            if element.text.strip() == label:
                return self.driver.find_element(By.ID, element.get_attribute("for"))
        raise AssertionError(f"no field labelled {label!r}")

    def quit(self):
        self.driver.quit()
        self.profile.cleanup()


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        self.browser.open()

    def same_as_native(self, program, inputs, what):
        for data, got in zip(inputs, self.browser.run_all(program, inputs)):
            with self.subTest(program=program, input=data[:80]):
                self.assertEqual(got, native(program, data), f"{what}: {program} given {data[:80]!r}")

    def test_every_case_of_the_table_gives_the_native_bytes(self):
        for program in PROGRAMS:
            self.same_as_native(program, TABLE[program], "case of the table")

    def test_random_inputs_give_the_native_bytes(self):
        seed = int(os.environ.get("TEST_SEED", "20260"))
        rng = random.Random(seed)
        for program in PROGRAMS:
            self.same_as_native(program, [random_input(rng) for _ in range(RANDOM_INPUTS)],
                                f"random input (TEST_SEED={seed})")

    def test_an_unknown_program_is_refused(self):
        error = self.browser.driver.execute_async_script(
            "const done = arguments[0]; run('ls', '').then(() => done('ran'), (e) => done(String(e)));")
        self.assertIn("no program ls", error)

    def fill(self, values):
        """Types each value into the field of its label by keys alone, the field's old text selected
        first, and presses Enter in the last."""
        b = self.browser
        for label, value in values:
            b.field(label).click()
            b.keys(SELECT_ALL, value)
        b.keys(Keys.ENTER)

    def test_the_forms_give_the_answers(self):
        b = self.browser
        self.fill([("horas", "2"), ("estacionamento", "10")])
        self.assertEqual(b.shown("parkfee", "stdout"), "67 (no newline at the end)")
        self.assertEqual(b.shown("parkfee", "stderr"), "(nothing)")
        self.assertEqual(b.shown("parkfee", "status"), "0 (success)")
        self.fill([("valorminimo", "10"), ("valormaximo", "20"), ("cidade", "lisboa")])
        self.assertEqual(b.shown("tempclass", "stdout"), "classificacaob25↵")
        self.assertEqual(b.shown("tempclass", "status"), "0 (success)")
        # The text the fields made is the program's standard input, and it may be edited by hand.
        self.assertEqual(b.field("Standard input", "tempclass").get_attribute("value"), "10 20 lisboa\n")
        b.field("Standard input", "tempclass").click()
        b.keys(SELECT_ALL, "5")
        b.driver.find_element(By.XPATH, "//button[normalize-space()='Run tempclass']").click()
        self.assertEqual(b.shown("tempclass", "stdout"), "(nothing)")
        self.assertEqual(b.shown("tempclass", "stderr"), "tempclass: valormaximo: a entrada terminou↵")
        self.assertEqual(b.shown("tempclass", "status"), "1 (failure)")

    def test_keyboard_alone_reaches_every_control_in_order_and_runs_both(self):
        b = self.browser
        order = []
        for _ in range(10):
            b.keys(Keys.TAB)
            order.append(b.focused())
        self.assertEqual(order, ["Português", "horas", "estacionamento", "Standard input", "Run parkfee",
                                 "valorminimo", "valormaximo", "cidade", "Standard input", "Run tempclass"])
        b.open()
        # From the top: past the switch into horas, a new value, on to estacionamento, Enter.
        b.keys(Keys.TAB, Keys.TAB, SELECT_ALL, "3", Keys.TAB, SELECT_ALL, "48",
               Keys.ENTER)
        self.assertEqual(b.shown("parkfee", "stdout"), "960 (no newline at the end)")
        self.assertEqual(b.focused(), "estacionamento")
        # Onward through the input and the button to tempclass, whose button Enter presses.
        b.keys(Keys.TAB, Keys.TAB, Keys.TAB, SELECT_ALL, "10", Keys.TAB, SELECT_ALL, "20", Keys.TAB, SELECT_ALL, "lisboa", Keys.TAB, Keys.TAB, Keys.ENTER)
        self.assertEqual(b.shown("tempclass", "stdout"), "classificacaob25↵")
        # The switch is the first stop, and Enter turns it.
        b.open()
        b.keys(Keys.TAB, Keys.ENTER)
        self.assertEqual(b.driver.execute_script("return document.documentElement.lang"), "pt")
        self.assertEqual(b.focused(), "English")
        # Each result is a live region, so that a screen reader says it when it comes.
        for program in PROGRAMS:
            region = b.driver.find_element(By.ID, f"{program}-result")
            self.assertEqual(region.get_attribute("aria-live"), "polite")

    def test_the_switch_changes_the_language(self):
        b = self.browser
        self.assertEqual(b.driver.execute_script("return document.documentElement.lang"), "en")
        self.fill([("horas", "1"), ("estacionamento", "2")])
        self.assertEqual(b.shown("parkfee", "stdout"), "paga 3 euros (no newline at the end)")
        switch = b.driver.find_element(By.ID, "language")
        self.assertEqual(switch.text, "Português")
        switch.click()
        self.assertEqual(b.driver.execute_script("return document.documentElement.lang"), "pt")
        self.assertEqual(b.driver.find_element(By.TAG_NAME, "h1").text, "parkfee e tempclass, no seu navegador")
        # The result already shown is said again in the new language; the program's bytes are its own.
        self.assertEqual(b.shown("parkfee", "stdout"), "paga 3 euros (sem mudança de linha no fim)")
        self.assertEqual(b.shown("parkfee", "status"), "0 (sucesso)")
        self.assertEqual(switch.text, "English")
        switch.click()
        self.assertEqual(b.driver.find_element(By.TAG_NAME, "h1").text, "parkfee and tempclass, in your browser")

    def test_no_request_is_made_and_the_page_works_offline(self):
        b = self.browser
        d = b.driver
        self.fill([("horas", "2"), ("estacionamento", "10")])
        self.assertEqual(b.shown("parkfee", "stdout"), "67 (no newline at the end)")
        self.assertEqual(d.execute_script("return performance.getEntriesByType('resource').length"), 0)
        self.assertEqual(d.find_elements(By.CSS_SELECTOR, "[src], [href], link, iframe, object, embed"), [])
        # The page's policy refuses any connection, even one the page never makes.
        refused = d.execute_async_script(
            """
            const done = arguments[0];
            let seen = '';
            document.addEventListener('securitypolicyviolation', (e) => { seen = e.effectiveDirective; });
            fetch('http://127.0.0.1:9/').then(() => done('fetched'),
                                              () => setTimeout(() => done(seen || 'no violation'), 100));
            """)
        self.assertEqual(refused, "connect-src")
        d.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
        try:
            b.open()
            self.fill([("horas", "2"), ("estacionamento", "10")])
            self.assertEqual(b.shown("parkfee", "stdout"), "67 (no newline at the end)")
        finally:
            d.delete_network_conditions()

    def test_the_page_is_under_100_kb(self):
        self.assertLess(Path(ARGS.page).stat().st_size, 100 * 1024)


class PortugueseBrowser(unittest.TestCase):
    def test_a_portuguese_browser_gets_the_page_in_portuguese(self):
        b = Browser(languages="pt-PT,pt,en")
        try:
            self.assertEqual(b.driver.execute_script("return document.documentElement.lang"), "pt")
            self.assertEqual(b.driver.find_element(By.ID, "language").text, "English")
            self.assertEqual(b.field("Entrada padrão", "parkfee").get_attribute("value"), "2 10\n")
            b.field("horas").click()
            b.keys(Keys.ENTER)
            self.assertEqual(b.shown("parkfee", "stdout"), "67 (sem mudança de linha no fim)")
        finally:
            b.quit()


def screenshot(path, width):
    """The page with both programs run on its examples, whole, `width` pixels wide. The browser's
    window cannot be made as narrow as a phone, so its viewport is set as a phone's would be."""
    b = Browser()
    try:
        metrics = {"width": width, "height": 800, "deviceScaleFactor": 1, "mobile": width < 600}
        b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
        for button in b.driver.find_elements(By.CSS_SELECTOR, "form button"):
            button.click()
        b.shown("tempclass", "status")
        b.driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
        metrics["height"] = b.driver.execute_script("return document.documentElement.scrollHeight")
        b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
        b.driver.save_screenshot(str(path))
    finally:
        b.quit()


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("page")
    parser.add_argument("build")
    parser.add_argument("--screenshot", type=Path)
    parser.add_argument("--phone", type=Path)
    ARGS, rest = parser.parse_known_args()
    for program in PROGRAMS:
        if not os.access(Path(ARGS.build) / program / program, os.X_OK):
            sys.exit(f"{sys.argv[0]}: no {ARGS.build}/{program}/{program}: build it first")
    if ARGS.screenshot:
        screenshot(ARGS.screenshot, 1024)
    if ARGS.phone:
        screenshot(ARGS.phone, 390)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
