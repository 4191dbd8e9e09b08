// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// The web page in real browsers, the same cases in two engines: Chromium over the DevTools
// protocol and Firefox over WebDriver BiDi, both headless, both driven by puppeteer-core, with no
// driver program between them and the test.
//
// Every case of a table, typed text, and seeded random inputs go through the page's run(), and
// each must give byte for byte the stdout, the stderr and the status of the native program built
// in the same tree. The forms are driven as a user would, by the keyboard: fields found by their
// labels, text typed, Enter pressed, the answer read as the page shows it. The language follows
// the browser's and the switch changes it, and is read in its own; each field gives a phone the
// keyboard for it and a screen reader its hint, and a phone lays the page out at its own width;
// an import that is no call of the page's WASI is refused by name, whatever its name is found in;
// axe-core finds nothing wrong in either language, light or dark, before a run, after one and
// after a refusal; every text is measured against what lies under it, since axe cannot tell that
// in dark mode; the page makes no request, raises no breach of its security policy, and works
// with the network cut off.
//
//   node web/test-page.mjs PAGE BUILD [--browser ENGINE] [--screenshot PATH] [--phone PATH]
//
//   PAGE               the page, such as build/wasm32-wasi/parkfee-tempclass-1.0.0-web.html
//   BUILD              the native build to compare with, holding parkfee/parkfee and
//                      tempclass/tempclass: build/dev or build/release
//   --browser ENGINE   chromium or firefox alone (given twice, both, as without it)
//   --screenshot PATH  also writes a picture of the page, both programs run, at a desktop's
//                      width to PATH, with Chromium (for INSTALL.md: docs/web-page.png)
//   --phone PATH       the same, at a phone's width
//
// Chromium is CHROMIUM, else chromium on PATH; Firefox is FIREFOX, else firefox-esr or firefox on
// PATH. puppeteer-core and axe-core are read from build/web-test/node_modules (PAGE_TEST_TOOLS
// names another folder), which `bash web/install-test-tools` fills from web/package-lock.json.
// TEST_SEED changes the random inputs' seed, which a failure names. The page is served on
// 127.0.0.1 alone, by address, so that nothing depends on a name resolving: a chroot may have no
// /etc/hosts.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const source = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const me = path.relative(process.cwd(), fileURLToPath(import.meta.url));
const fail = (message) => {
  process.stderr.write(`${me}: ${message}\n`);
  process.exit(2);
};

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    browser: { type: 'string', multiple: true },
    screenshot: { type: 'string' },
    phone: { type: 'string' },
  },
});
if (positionals.length !== 2) fail('usage: node web/test-page.mjs PAGE BUILD [--browser ENGINE] [--screenshot PATH]');
const [pagePath, build] = positionals;
const PROGRAMS = ['parkfee', 'tempclass'];
for (const program of PROGRAMS) {
  try {
    fs.accessSync(path.join(build, program, program), fs.constants.X_OK);
  } catch {
    fail(`no ${build}/${program}/${program}: build it first`);
  }
}
const engines = options.browser ?? ['chromium', 'firefox'];
for (const engine of engines) if (!['chromium', 'firefox'].includes(engine)) fail(`no browser ${engine}: chromium or firefox`);

const tools = process.env.PAGE_TEST_TOOLS || path.join(source, 'build', 'web-test');
const required = createRequire(path.join(tools, 'package.json'));
let puppeteer;
let axeSource;
try {
  puppeteer = required('puppeteer-core');
  axeSource = fs.readFileSync(required.resolve('axe-core/axe.min.js'), 'utf8');
} catch {
  fail(`no puppeteer-core and axe-core in ${tools}/node_modules: install them with bash web/install-test-tools`);
}

const page = fs.readFileSync(pagePath);

// Inputs whose answers the programs' suites pin down, in both programs' shapes: every band and its
// edges, the token rules, and every refusal, with hostile bytes among them (NUL, invalid UTF-8,
// CR LF, numbers past 64 bits, 10 MB in one token).
const latin1 = (s) => Buffer.from(s, 'latin1');
const TABLE = {
  parkfee: [
    '2 10', '0 2', '1 0', '5 -7', '1 -2147483648', '1 3', '1 4', '1 47', '1 48', '1 2147483647', '-5 2',
    '1\n10\n', ' \t\n\v\f\r1\r\n\v\f\t 10', '+1 +4', '1 -0', '0001 000000000000000000000000000047', '1 10abc',
    '1 4-5', '1 5/', '1 0x10', '7x 10', '1 48 garbage 4 \xff', '', ' \n\t\r\n', '5', '5\n', 'abc 4', '1 x', '1 -',
    '1 + 4', '1 --4', '1 .5', '1 \x004', '1 \xd9\xa1', '2147483648 4', '1 2147483648', '1 -2147483649',
    '1 18446744073709551617', `1 ${'9'.repeat(100)}`, `1 ${'0'.repeat(100000)}3`, `1 ${'0'.repeat(10000000)}3`,
  ].map(latin1),
  tempclass: [
    '10 20 lisboa', '0 35 faro', '-22 0 x', '-20 0 x', '0 -10 x', '0 -11 x', '0 9 x', '0 10 x', '0 11 x', '0 12 x',
    '0 19 x', '0 20 x', '0 21 x', '0 22 x', '0 29 x', '0 30 x', '0 31 x', '0 32 x', '0 34 x', '0 35 x', '0 40 x',
    '0 41 x', '-1 10 x', '3 9 x', '2147483647 2147483647 x', '-2147483648 -2147483648 x',
    '10 20 uma-cidade-com-um-nome-muito-longo', '10 20 \xc3\xa9vora', '10\n20\nlisboa\n', '', '10', '10 20',
    '10 20 \n\t ', 'lisboa 10 20', '10 lisboa', '10x 20 lisboa', '10 - lisboa', '10 +', '1.5 20 lisboa',
    '2147483648 0 x', '0 -2147483649 x', `${'9'.repeat(100)} 0 x`, '10 20 \xff\xfe', '10\r\n20\r\nfaro\r\n',
  ].map(latin1),
};
// Text as typed, which the page gives the program as UTF-8: characters of two, three and four
// bytes, whose code units alone would read as other characters (Ĳ's low byte is "2").
const TYPED = {
  parkfee: ['1 Ĳ', '1 2Ĳ', 'Ĳ 10', '1 ١', '1 １', '1\u00a02', '2 10 😀', '😀'],
  tempclass: ['10 20 évora', '10 20 Ĳsselmonde', '10 20 東京', '10 20 😀', '１0 20 x'],
};
const RANDOM_INPUTS = 250;

// A small seeded generator (mulberry32), so that a failure's inputs can be had again.
function generator(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (low, high) => low + Math.floor(next() * (high - low + 1));
  const choice = (list) => list[int(0, list.length - 1)];
  return { next, int, choice };
}

// One input built of the pieces that decide the programs' answers, and some that should not.
function randomInput(rng) {
  const numbers = ['0', '2', '3', '4', '9', '10', '11', '19', '20', '21', '29', '30', '31', '34', '35', '40', '47',
    '48', '2147483647', '2147483648', '21474836470', '-2147483648', '-2147483649'];
  const words = ['lisboa', 'faro', 'x', 'évora', '0x1', 'abc', '-', '+', '--4', '1.5', 'a'.repeat(20)];
  const spaces = [' ', '\t', '\n', '\r\n', '\v', '\f', '  '];
  const pieces = [];
  for (let n = rng.int(0, 5); n > 0; n--) {
    const roll = rng.next();
    if (roll < 0.5) {
      const number = rng.choice([...numbers, String(rng.int(-100, 100))]);
      const sign = number[0] === '-' ? '' : rng.choice(['', '', '+', '-']);
      pieces.push(Buffer.from(sign + '0'.repeat(rng.choice([0, 0, 0, 1, 30])) + number));
    } else if (roll < 0.8) {
      pieces.push(Buffer.from(rng.choice(words)));
    } else {
      pieces.push(Buffer.from(Array.from({ length: rng.int(1, 4) }, () => rng.int(0, 255))));
    }
    pieces.push(Buffer.from(Array.from({ length: rng.int(0, 2) }, () => rng.choice(spaces)).join('')));
  }
  const data = Buffer.concat(pieces);
  return rng.next() < 0.1 ? data.subarray(0, rng.int(0, data.length)) : data;
}

function native(program, data) {
  const done = spawnSync(path.join(build, program, program), { input: data, maxBuffer: 1 << 26 });
  return { stdout: done.stdout.toString('latin1'), stderr: done.stderr.toString('latin1'), status: done.status };
}

// The same page with each program of `modules` swapped for its module, and the policy's hash of the
// script changed to match, so that the page runs it as its own.
function pageWith(modules) {
  let html = page.toString('utf8');
  const start = html.lastIndexOf('<script>') + '<script>'.length;
  const end = html.lastIndexOf('</script>');
  const hash = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
  let script = html.slice(start, end);
  assert.ok(html.includes(hash(script)), 'the page names its script by its SHA-256');
  for (const [program, module] of Object.entries(modules)) {
    // Whatever stands between the name and its text is kept: web/mutant-check's page has Stryker's
    // switches there.
    const swapped = script.replace(new RegExp(`(${program}: [^']*)'[A-Za-z0-9+/=]*'`), (_, name) => `${name}'${module.toString('base64')}'`);
    assert.notEqual(swapped, script, `the page's script holds ${program}`);
    script = swapped;
  }
  html = html.slice(0, start) + script + html.slice(end);
  return html.replace(hash(page.toString('utf8').slice(start, end)), hash(script));
}

// A WebAssembly command, as small as one can be, whose _start calls from.name(0, 4).
function moduleImporting(from, name) {
  const text = (s) => [s.length, ...Buffer.from(s)];
  const section = (id, bytes) => [id, bytes.length, ...bytes];
  const bytes = Buffer.from([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(1, [2, 0x60, 2, 0x7f, 0x7f, 1, 0x7f, 0x60, 0, 0]), // (i32, i32) -> i32, and () -> ()
    ...section(2, [1, ...text(from), ...text(name), 0x00, 0]),
    ...section(3, [1, 1]),
    ...section(5, [1, 0x00, 1]),
    ...section(7, [2, ...text('memory'), 0x02, 0, ...text('_start'), 0x00, 1]),
    ...section(10, [1, 9, 0, 0x41, 0, 0x41, 4, 0x10, 0, 0x1a, 0x0b]),
  ]);
  assert.ok(WebAssembly.validate(bytes), `the module importing ${from}.${name} is valid`);
  return bytes;
}
const LACKING = { parkfee: ['wasi_snapshot_preview1', 'random_get'], tempclass: ['env', 'clock'] };

// A WebAssembly command, as small as one can be, that imports from.name as a `kind` other than a
// function (a global or a table), and whose _start does nothing.
function moduleImportingNoCall(from, name, kind) {
  const text = (s) => [s.length, ...Buffer.from(s)];
  const section = (id, bytes) => [id, bytes.length, ...bytes];
  const what = { global: [0x03, 0x7f, 0x00], table: [0x01, 0x70, 0x00, 0x00] }[kind];
  const bytes = Buffer.from([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(1, [1, 0x60, 0, 0]), // () -> ()
    ...section(2, [1, ...text(from), ...text(name), ...what]),
    ...section(3, [1, 0]),
    ...section(5, [1, 0x00, 1]),
    ...section(7, [2, ...text('memory'), 0x02, 0, ...text('_start'), 0x00, 0]),
    ...section(10, [1, 2, 0, 0x0b]),
  ]);
  assert.ok(WebAssembly.validate(bytes), `the module importing the ${kind} ${from}.${name} is valid`);
  return bytes;
}
// Imports that are no call of the page's WASI, though the names are found in it, or in any
// object: a call's name as a global or a table, a call's name from another module, and what every
// object inherits. Each is a page of its own, whose parkfee imports it.
const NO_CALL = [
  ['wasi_snapshot_preview1', 'fd_write', 'global'], ['wasi_snapshot_preview1', 'fd_read', 'table'],
  ['env', 'fd_write', 'function'], ['wasi_snapshot_preview1', 'toString', 'function'],
  ['wasi_snapshot_preview1', 'constructor', 'function'], ['wasi_snapshot_preview1', 'hasOwnProperty', 'function'],
  ['wasi_snapshot_preview1', 'valueOf', 'function'], ['wasi_snapshot_preview1', '__proto__', 'function'],
];

// A WebAssembly command that imports nothing and whose _start traps at once, as a program does on a
// fault the engine stops: the engine, not the page, says why.
function moduleTrapping() {
  const text = (s) => [s.length, ...Buffer.from(s)];
  const section = (id, bytes) => [id, bytes.length, ...bytes];
  const bytes = Buffer.from([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(1, [1, 0x60, 0, 0]), // () -> ()
    ...section(3, [1, 0]),
    ...section(5, [1, 0x00, 1]),
    ...section(7, [2, ...text('memory'), 0x02, 0, ...text('_start'), 0x00, 0]),
    ...section(10, [1, 3, 0, 0x00, 0x0b]), // unreachable
  ]);
  assert.ok(WebAssembly.validate(bytes), 'the module that traps is valid');
  return bytes;
}

// The page, the one with the imports it lacks and the one whose parkfee traps, served on the
// loopback address alone; every request the server has is kept, to prove that the page makes none
// of its own. To an engine in `cut`, it answers nothing, as if the network were gone.
const served = {
  '/': page,
  '/lacking.html': Buffer.from(pageWith(Object.fromEntries(
    Object.entries(LACKING).map(([program, [from, name]]) => [program, moduleImporting(from, name)])))),
  '/trapping.html': Buffer.from(pageWith({ parkfee: moduleTrapping() })),
  ...Object.fromEntries(NO_CALL.map(([from, name, kind], i) => [`/no-call-${i}.html`,
    Buffer.from(pageWith({ parkfee: kind === 'function' ? moduleImporting(from, name) : moduleImportingNoCall(from, name, kind) }))])),
};
// Both engines are tested at once against this one server, so each request is kept, and answered
// or not, for the engine whose user agent made it.
const engineOf = (request) => (/\bFirefox\//.test(request.headers['user-agent'] ?? '') ? 'firefox' : 'chromium');
const requests = { chromium: [], firefox: [] };
const cut = new Set();
const server = http.createServer((request, response) => {
  const engine = engineOf(request);
  requests[engine].push(request.url);
  if (cut.has(engine)) return request.socket.destroy();
  const body = served[request.url];
  response.writeHead(body ? 200 : 404, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
  response.end(body);
});
let origin;

function findBrowser(engine) {
  const [variable, names, debian] = engine === 'chromium'
    ? ['CHROMIUM', ['chromium', 'chromium-browser'], 'chromium']
    : ['FIREFOX', ['firefox-esr', 'firefox'], 'firefox-esr'];
  if (process.env[variable]) return process.env[variable];
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const file = path.join(folder || '.', name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`no ${names.join(' or ')} on PATH: install it (Debian: apt-get install ${debian}) or name it in ${variable}`);
}

// What keeps Firefox from reaching out, at start or later, as a closed network would leave it
// waiting: telemetry, updates, the captive portal and connectivity checks, remote settings, safe
// browsing, DNS over HTTPS and speculative connections; puppeteer's own profile turns off more.
// Whatever still asks for a server by name (remote settings does, whatever its server is set
// to) finds every name at the loopback address, asking no DNS, and fails there at once.
const QUIET_FIREFOX = {
  'app.normandy.enabled': false,
  'app.shield.optoutstudies.enabled': false,
  'app.update.auto': false,
  'browser.discovery.enabled': false,
  'browser.places.speculativeConnect.enabled': false,
  'browser.region.network.url': '',
  'browser.region.update.enabled': false,
  'browser.safebrowsing.update.enabled': false,
  'browser.topsites.contile.enabled': false,
  'browser.urlbar.speculativeConnect.enabled': false,
  'captivedetect.canonicalURL': '',
  'datareporting.policy.dataSubmissionEnabled': false,
  'dom.push.connection.enabled': false,
  'extensions.blocklist.enabled': false,
  'extensions.systemAddon.update.enabled': false,
  'geo.provider.network.url': '',
  'identity.fxaccounts.enabled': false,
  'media.gmp-manager.url': '',
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.dns.forceResolve': '127.0.0.1',
  'network.predictor.enabled': false,
  'network.prefetch-next': false,
  'network.trr.mode': 5,
  'security.OCSP.enabled': 0,
  'security.remote_settings.crlite_filters.enabled': false,
  'security.remote_settings.intermediates.enabled': false,
  'services.settings.server': 'http://127.0.0.1:9/',
  'toolkit.telemetry.archive.enabled': false,
  'toolkit.telemetry.enabled': false,
  'toolkit.telemetry.server': '',
  'toolkit.telemetry.unified': false,
};

// What the page is measured with, put into it at each load: colours as the eye gets them, each
// laid over what lies under it, and WCAG's ratio between two of them.
function installLook() {
  const parse = (text) => {
    const numbers = (text.match(/[\d.]+/g) || []).map(Number);
    if (text.startsWith('color(srgb')) numbers.splice(0, 3, ...numbers.slice(0, 3).map((n) => n * 255));
    const [r, g, b, a = 1] = numbers;
    return { r, g, b, a };
  };
  const over = (top, bottom) => {
    const a = top.a + bottom.a * (1 - top.a);
    const mix = (k) => (a ? (top[k] * top.a + bottom[k] * bottom.a * (1 - top.a)) / a : 0);
    return { r: mix('r'), g: mix('g'), b: mix('b'), a };
  };
  // The colour under `e`: its background over its ancestors', down to the first opaque one; null
  // where none is, the page having left its background to the browser.
  const under = (e) => {
    const layers = [];
    for (let x = e; x; x = x.parentElement) {
      const c = parse(getComputedStyle(x).backgroundColor);
      if (c.a > 0) layers.push(c);
      if (c.a >= 1) break;
    }
    if (!layers.length || layers[layers.length - 1].a < 1) return null;
    return layers.reduceRight((below, c) => over(c, below));
  };
  const luminance = ({ r, g, b }) => {
    const linear = (v) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const ratio = (x, y) => {
    const [high, low] = [luminance(x), luminance(y)].sort((p, q) => q - p);
    return (high + 0.05) / (low + 0.05);
  };
  const faded = (e) => {
    let opacity = 1;
    for (let x = e; x; x = x.parentElement) opacity *= Number(getComputedStyle(x).opacity);
    return opacity;
  };
  const name = (e) => e.tagName.toLowerCase() + (e.id ? `#${e.id}` : '') + (e.className ? `.${e.className}` : '');
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === 'visible';
  window.look = {
    // Every text shown, and its contrast on what lies under it; the page's own background and text
    // colours, as html and body declare them.
    texts() {
      const root = getComputedStyle(document.documentElement);
      const body = getComputedStyle(document.body);
      const declared = [root, body].some((s) => parse(s.backgroundColor).a === 1);
      const found = [];
      for (const e of document.body.querySelectorAll('*')) {
        const own = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
        const field = ['INPUT', 'TEXTAREA'].includes(e.tagName) && e.value.trim();
        if ((!own && !field) || !shown(e)) continue;
        const back = under(e);
        const text = (field ? e.value : e.textContent).trim().slice(0, 40);
        if (!back) {
          found.push({ text, where: name(e), ratio: 0 });
          continue;
        }
        const colour = parse(getComputedStyle(e).color);
        colour.a *= faded(e);
        found.push({ text, where: name(e), ratio: ratio(over(colour, back), back) });
      }
      return { declared, found };
    },
    // The focused control's ring: whether it is drawn, its contrast on what lies around it, and
    // which texts it covers.
    ring() {
      const e = document.activeElement;
      const s = getComputedStyle(e);
      const width = parseFloat(s.outlineWidth) || 0;
      const reach = width + (parseFloat(s.outlineOffset) || 0);
      const box = e.getBoundingClientRect();
      const ring = { left: box.left - reach, top: box.top - reach, right: box.right + reach, bottom: box.bottom + reach };
      const covered = [...document.querySelectorAll('label, .hint, p, h1, h2, h3, dt, dd, pre')]
        .filter((t) => !t.contains(e) && !e.contains(t) && shown(t))
        .filter((t) => {
          const q = t.getBoundingClientRect();
          return q.left < ring.right && ring.left < q.right && q.top < ring.bottom && ring.top < q.bottom;
        })
        .map((t) => `${name(t)} "${t.textContent.trim().slice(0, 30)}"`);
      const back = under(e.parentElement);
      return {
        drawn: s.outlineStyle !== 'none' && width >= 2,
        ratio: back ? ratio(over(parse(s.outlineColor), back), back) : 0,
        covered,
      };
    },
    // Whether the element, or one of its ancestors, keeps it out of the accessibility tree.
    hidden(e) {
      const why = [];
      for (let x = e; x; x = x.parentElement) {
        const s = getComputedStyle(x);
        if (s.display === 'none') why.push(`${name(x)}: display none`);
        if (x.hidden) why.push(`${name(x)}: hidden`);
        if (x.getAttribute('aria-hidden') === 'true') why.push(`${name(x)}: aria-hidden`);
      }
      if (getComputedStyle(e).visibility !== 'visible') why.push(`${name(e)}: visibility hidden`);
      return why;
    },
  };
  // Every breach of the page's security policy, such as a form sent that the policy forbids.
  window.breaches = [];
  document.addEventListener('securitypolicyviolation', (e) => window.breaches.push(`${e.effectiveDirective} ${e.blockedURI}`));
}

// One headless browser, with a profile of its own, in the languages and the colour scheme given.
class Browser {
  static async launch(engine, { languages = 'en-GB,en', scheme = 'light' } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `page-test-${engine}-`));
    const common = { executablePath: findBrowser(engine), headless: true, userDataDir: profile, defaultViewport: { width: 1024, height: 900 } };
    let browser;
    try {
      if (engine === 'chromium') {
        // Chromium, too, would look up its makers' servers (accounts, autofill) at start; no name
        // resolves, so nothing is asked of DNS, and the page is served by address.
        const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
          '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
          `--lang=${languages.split(',')[0]}`, `--accept-lang=${languages}`];
        // Chromium's sandbox refuses to start as root, as CI runs; as anyone else it stays on.
        if (process.getuid?.() === 0) args.push('--no-sandbox');
        browser = await puppeteer.launch({ ...common, browser: 'chrome', pipe: true, args });
      } else {
        const prefs = { ...QUIET_FIREFOX, 'intl.accept_languages': languages,
          'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1 };
        browser = await puppeteer.launch({ ...common, browser: 'firefox', extraPrefsFirefox: prefs });
      }
    } catch (e) {
      fs.rmSync(profile, { recursive: true, force: true });
      throw e;
    }
    const b = new Browser(engine, browser, profile, scheme);
    await b.newTab();
    return b;
  }

  constructor(engine, browser, profile, scheme) {
    this.engine = engine;
    this.browser = browser;
    this.profile = profile;
    this.scheme = scheme;
  }

  // A tab of its own, in place of the one before: Firefox's first tab never has the focus, nor
  // does one that a Tab has left for the browser's controls, and without it no focus ring shows.
  async newTab() {
    const old = this.page;
    this.page = await this.browser.newPage();
    await this.page.evaluateOnNewDocument(installLook);
    // Firefox takes the scheme from its profile; Chromium's is emulated.
    if (this.engine === 'chromium') await this.page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: this.scheme }]);
    await old?.close();
  }

  async open(where = '/') {
    await this.page.goto(origin + where);
    await this.until(() => typeof window.run === 'function' && Boolean(window.look));
  }

  // The viewport's size. Firefox ESR 140's protocol has no override of the screen's orientation,
  // which puppeteer sends beside the size: the size is set all the same, as puppeteer allows at
  // launch, and the page is waited on until it has it.
  async resize(width, height) {
    try {
      await this.page.setViewport({ width, height });
    } catch (e) {
      if (!e.message.includes('unknown command emulation.setScreenOrientationOverride')) throw e;
      await this.until((w, h) => window.innerWidth === w && window.innerHeight === h, width, height);
    }
  }

  // Cuts the tab off the network, or joins it again. Firefox ESR 140's protocol cannot take a tab
  // offline: there the server, the one host the page can reach, stops answering instead.
  async offline(on) {
    try {
      await this.page.setOfflineMode(on);
    } catch (e) {
      if (!e.message.includes('unknown command emulation.setNetworkConditions')) throw e;
      if (on) cut.add(this.engine);
      else cut.delete(this.engine);
    }
  }

  // Waits until `predicate`, called in the page with `args`, holds, asking again every few
  // milliseconds. Puppeteer's own waits remake their predicate inside the page with Function(),
  // which the page's policy forbids, and which Firefox ESR 140 refuses them; a call through the
  // protocol is not the page's own code, and passes in every browser.
  async until(predicate, ...args) {
    const deadline = Date.now() + 30_000;
    while (!(await this.evaluate(predicate, ...args))) {
      if (Date.now() > deadline) throw new Error(`waited 30 s in vain for ${predicate} (${args.join(', ')})`);
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }

  evaluate(...args) {
    return this.page.evaluate(...args);
  }

  // What run() gives for each input, given as bytes.
  runAll(program, inputs) {
    return this.evaluate(
      async (program, inputs) => {
        const results = [];
        for (const input of inputs) results.push(await run(program, Uint8Array.from(input, (c) => c.charCodeAt(0))));
        return results;
      },
      program,
      inputs.map((data) => data.toString('latin1')),
    );
  }

  // The focused element, named as a user would find it: by its label, or by its text; null when
  // focus has left the page.
  focused() {
    return this.evaluate(() => {
      const e = document.activeElement;
      if (!e || e === document.body) return null;
      const label = e.labels && e.labels[0];
      return (label ? label.textContent : e.textContent).trim();
    });
  }

  // Presses each key in turn (Tab, Enter, or 'select all'), or types each text.
  async keys(...keys) {
    const k = this.page.keyboard;
    for (const key of keys) {
      if (key === 'select all') {
        await k.down('Control');
        await k.press('KeyA');
        await k.up('Control');
      } else if (['Tab', 'Enter'].includes(key)) {
        await k.press(key);
      } else {
        await k.type(key);
      }
    }
  }

  // The field whose label reads `label` (in the form of `program`, where both forms have one),
  // found as a user of a screen reader finds it: its id.
  async field(label, program) {
    const id = await this.evaluate(
      (label, program) => {
        const within = program ? document.querySelector(`form[data-program=${program}]`) : document;
        const found = [...within.querySelectorAll('label')].find((l) => l.textContent.trim() === label);
        return found ? found.htmlFor : null;
      },
      label,
      program,
    );
    assert.ok(id, `no field labelled ${label}`);
    return `#${id}`;
  }

  async value(label, program) {
    return this.page.$eval(await this.field(label, program), (e) => e.value);
  }

  // Types each value into the field of its label, the field's old text selected first, and
  // presses Enter in the last.
  async fill(values) {
    let field;
    for (const [label, value] of values) {
      field = await this.field(label);
      await this.page.click(field);
      await this.keys('select all', value);
    }
    await this.answer(field.slice(1).split('-')[0], () => this.keys('Enter'));
  }

  // Does `action`, and waits for the answer of `program` that it brings: the result is emptied
  // first, so that the answer awaited is the new one.
  async answer(program, action) {
    await this.evaluate((id) => document.getElementById(id).replaceChildren(), `${program}-result`);
    await action();
    await this.until((place) => document.querySelector(place) !== null, `#${program}-result h3`);
  }

  // Runs `program` by its button.
  async press(program) {
    await this.answer(program, () => this.page.click(`form[data-program=${program}] button`));
  }

  // What the page shows of a result: its stdout, stderr or status, as a user reads it.
  async shown(program, part) {
    const place = `#${program}-result dd.${part}`;
    await this.until((place) => document.querySelector(place) !== null, place);
    return this.page.$eval(place, (e) => e.innerText.trim());
  }

  async lang() {
    return this.evaluate(() => document.documentElement.lang);
  }

  // Tabs from the top of the page through every stop, and what each shows of its focus ring.
  async stops(count) {
    // A click on the title, which takes no focus, is where the next Tab starts, as for a user.
    await this.page.click('h1');
    const seen = [];
    for (let i = 0; i < count; i++) {
      await this.keys('Tab');
      seen.push({ name: await this.focused(), ring: await this.evaluate(() => (document.activeElement === document.body ? null : look.ring())) });
    }
    return seen;
  }

  async breaches() {
    return this.evaluate(() => window.breaches.splice(0));
  }

  async axe() {
    if (!(await this.evaluate(() => typeof window.axe === 'object'))) await this.evaluate(axeSource);
    return this.evaluate(async () => {
      const result = await axe.run(document);
      return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    });
  }

  async close() {
    await this.browser.close();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

const escaped = (data) => JSON.stringify(data.subarray(0, 80).toString('latin1'));

function sameAsNative(results, program, inputs, what) {
  const wrong = [];
  inputs.forEach((data, i) => {
    const want = native(program, data);
    try {
      assert.deepEqual(results[i], want);
    } catch {
      wrong.push(`${program} given ${escaped(data)}: ${JSON.stringify(results[i])}, natively ${JSON.stringify(want)}`);
    }
  });
  assert.deepEqual(wrong, [], `${what}: ${wrong.length} of ${inputs.length} not the native bytes`);
}

before(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  if (options.screenshot) await screenshot(options.screenshot, 1024);
  if (options.phone) await screenshot(options.phone, 390);
});
after(() => server.close());

test('the page is under 100 KB', () => {
  assert.ok(page.length < 100 * 1024, `${page.length} bytes`);
});

// The engines are tested side by side, and so are the browsers that a test starts of its own:
// each waits on its browser far more than it computes.
describe('every engine', { concurrency: true }, () => {
  for (const engine of engines) {
    // One test at a time in each engine, since they share its browser (subtests would inherit the
    // concurrency above).
    describe(engine, { concurrency: false }, () => {
      let b;
      before(async () => {
        b = await Browser.launch(engine);
      });
      after(() => b?.close());

      test('every case of the table gives the native bytes', async () => {
        await b.open();
        for (const program of PROGRAMS) sameAsNative(await b.runAll(program, TABLE[program]), program, TABLE[program], 'case of the table');
      });

      test('random inputs give the native bytes', async () => {
        await b.open();
        const seed = Number(process.env.TEST_SEED || 20260);
        const rng = generator(seed);
        for (const program of PROGRAMS) {
          const inputs = Array.from({ length: RANDOM_INPUTS }, () => randomInput(rng));
          sameAsNative(await b.runAll(program, inputs), program, inputs, `random input (TEST_SEED=${seed})`);
        }
      });

      test('text is given as UTF-8, as a terminal gives what is typed', async () => {
        await b.open();
        for (const program of PROGRAMS) {
          const got = await b.evaluate(async (program, texts) => Promise.all(texts.map((t) => run(program, t))), program, TYPED[program]);
          sameAsNative(got, program, TYPED[program].map((t) => Buffer.from(t, 'utf8')), 'typed text');
        }
        // And so is what is typed into the standard input box.
        await b.page.click(await b.field('Standard input', 'parkfee'));
        await b.keys('select all', '1 Ĳ');
        await b.press('parkfee');
        const want = native('parkfee', Buffer.from('1 Ĳ'));
        assert.deepEqual([await b.shown('parkfee', 'stdout'), await b.shown('parkfee', 'status')], ['(nothing)', '1 (failure)']);
        assert.equal(`${await b.shown('parkfee', 'stderr')}\n`, want.stderr.replace('\n', '↵\n'));
        assert.deepEqual(await b.breaches(), []);
      });

      test('run() refuses an unknown program, and an input that is neither text nor bytes', async () => {
        await b.open();
        const refusals = await b.evaluate(async () => {
          const cases = { 'program ls': ['ls', ''], 'the number 5': ['parkfee', 5], 'the number 2.5': ['parkfee', 2.5],
            'an array': ['parkfee', [49, 32, 50]], 'null': ['tempclass', null], 'nothing': ['tempclass', undefined],
            'an object': ['parkfee', { length: 3 }], 'true': ['parkfee', true] };
          const seen = {};
          for (const [what, [program, input]] of Object.entries(cases)) {
            seen[what] = await run(program, input).then((r) => `ran: ${JSON.stringify(r)}`, (e) => `${e.name}: ${e.message}`);
          }
          return seen;
        });
        assert.match(refusals['program ls'], /^Error: no program ls/);
        for (const [what, refusal] of Object.entries(refusals)) {
          if (what !== 'program ls') assert.match(refusal, /^TypeError: /, `run() given ${what}`);
        }
        // Bytes, as an ArrayBuffer, are given as they are.
        const bytes = await b.evaluate(() => run('parkfee', new TextEncoder().encode('2 10').buffer));
        assert.deepEqual(bytes, native('parkfee', Buffer.from('2 10')));
      });

      test('a call that the page\'s WASI lacks is refused by name, before the program runs', async () => {
        await b.open('/lacking.html');
        for (const [program, [from, name]] of Object.entries(LACKING)) {
          const refusal = await b.evaluate((p) => run(p, '').then((r) => `ran: ${JSON.stringify(r)}`, (e) => String(e.message)), program);
          assert.equal(refusal, `${from}.${name} is not a call this page's WASI implements`);
        }
        await b.press('parkfee');
        assert.equal(await b.page.$eval('#parkfee-result p', (e) => e.innerText),
          "The program could not run: wasi_snapshot_preview1.random_get is not a call this page's WASI implements");
        assert.deepEqual(await b.axe(), [], 'axe-core, after the refusal');
        // In Portuguese the reason is Portuguese too: the refusal shown is said again, and a new one
        // is said so.
        await b.page.click('#language');
        assert.equal(await b.page.$eval('#parkfee-result p', (e) => e.innerText),
          'Não foi possível executar o programa: a WASI desta página não implementa a chamada wasi_snapshot_preview1.random_get');
        await b.press('tempclass');
        assert.equal(await b.page.$eval('#tempclass-result p', (e) => e.innerText),
          'Não foi possível executar o programa: a WASI desta página não implementa a chamada env.clock');
        assert.deepEqual(await b.axe(), [], 'axe-core, after the refusal, in Portuguese');
      });

      test('an import that is no call of the page\'s WASI is refused by name, though its name is found there', async () => {
        const seen = [];
        for (const [i, [from, name, kind]] of NO_CALL.entries()) {
          await b.open(`/no-call-${i}.html`);
          const said = await b.evaluate(() => run('parkfee', '2 10').then((r) => `ran: ${JSON.stringify(r)}`, (e) => `${e.name}: ${e.message}`));
          seen.push(`${kind} ${from}.${name}: ${said}`);
        }
        assert.deepEqual(seen, NO_CALL.map(([from, name, kind]) =>
          `${kind} ${from}.${name}: Error: ${from}.${name} is not a call this page's WASI implements`));
        // The form says so too, in the page's words.
        await b.press('parkfee');
        const [from, name] = NO_CALL[NO_CALL.length - 1];
        assert.equal(await b.page.$eval('#parkfee-result p', (e) => e.innerText),
          `The program could not run: ${from}.${name} is not a call this page's WASI implements`);
      });

      test('a program that the engine stops is shown with the engine\'s words, quoted in the page\'s', async () => {
        await b.open('/trapping.html');
        const error = await b.evaluate(() => run('parkfee', '').then((r) => `ran: ${JSON.stringify(r)}`, (e) => String(e)));
        assert.match(error, /^RuntimeError: /);
        await b.press('parkfee');
        assert.equal(await b.page.$eval('#parkfee-result p', (e) => e.innerText),
          `The program could not run: the browser reported the error "${error}"`);
        await b.page.click('#language');
        assert.equal(await b.page.$eval('#parkfee-result p', (e) => e.innerText),
          `Não foi possível executar o programa: o navegador assinalou o erro «${error}»`);
      });

      test('the forms give the answers, and the input box follows each key', async () => {
        await b.open();
        await b.fill([['horas', '2'], ['estacionamento', '10']]);
        assert.equal(await b.shown('parkfee', 'stdout'), '67 (no newline at the end)');
        assert.equal(await b.shown('parkfee', 'stderr'), '(nothing)');
        assert.equal(await b.shown('parkfee', 'status'), '0 (success)');
        // Each key typed in a field changes the input at once, before the field is left.
        await b.page.click(await b.field('horas'));
        await b.keys('select all', '3');
        assert.equal(await b.value('Standard input', 'parkfee'), '3 10\n');
        await b.keys('4');
        assert.equal(await b.value('Standard input', 'parkfee'), '34 10\n');
        await b.fill([['valorminimo', '10'], ['valormaximo', '20'], ['cidade', 'lisboa']]);
        assert.equal(await b.shown('tempclass', 'stdout'), 'classificacaob25↵');
        assert.equal(await b.shown('tempclass', 'status'), '0 (success)');
        // The text the fields made is the program's standard input, and it may be edited by hand.
        assert.equal(await b.value('Standard input', 'tempclass'), '10 20 lisboa\n');
        await b.page.click(await b.field('Standard input', 'tempclass'));
        await b.keys('select all', '5');
        await b.press('tempclass');
        assert.equal(await b.shown('tempclass', 'stdout'), '(nothing)');
        assert.equal(await b.shown('tempclass', 'stderr'), 'tempclass: valormaximo: a entrada terminou↵');
        assert.equal(await b.shown('tempclass', 'status'), '1 (failure)');
        // Sending a form is the page's own affair: nothing is sent, and the policy has nothing to stop.
        assert.deepEqual(await b.breaches(), []);
        assert.equal(b.page.url(), `${origin}/`);
      });

      test('Enter in a field runs what the fields show, even after the input box was emptied by hand', async () => {
        await b.open();
        await b.fill([['horas', '1.5'], ['estacionamento', '20']]);
        const want = native('parkfee', Buffer.from('1.5 20\n'));
        assert.equal(`${await b.shown('parkfee', 'stderr')}\n`, want.stderr.replace('\n', '↵\n'));
        await b.page.click(await b.field('Standard input', 'parkfee'));
        await b.keys('select all');
        await b.page.keyboard.press('Backspace');
        assert.equal(await b.value('Standard input', 'parkfee'), '');
        // Enter in a field, which still shows 1.5: the box shows the fields again, and that is what ran.
        await b.page.click(await b.field('horas'));
        await b.answer('parkfee', () => b.keys('Enter'));
        assert.equal(await b.value('Standard input', 'parkfee'), '1.5 20\n');
        assert.equal(`${await b.shown('parkfee', 'stderr')}\n`, want.stderr.replace('\n', '↵\n'));
        assert.equal(await b.shown('parkfee', 'status'), `${want.status} (failure)`);
        // The button runs the box as edited, and leaves the fields as they are.
        await b.page.click(await b.field('Standard input', 'parkfee'));
        await b.keys('select all', '1 3');
        await b.press('parkfee');
        assert.equal(await b.shown('parkfee', 'stdout'), '960 (no newline at the end)');
        assert.deepEqual([await b.value('horas'), await b.value('estacionamento'), await b.value('Standard input', 'parkfee')],
          ['1.5', '20', '1 3']);
      });

      test('the keyboard alone reaches every control in order, with its focus ring in sight, and runs both', async () => {
        await b.open();
        let stops;
        try {
          stops = await b.stops(11);
        } finally {
          // The last Tab left the page, as it must be free to; the next test needs a tab with focus.
          await b.newTab();
        }
        assert.deepEqual(stops.map((s) => s.name), ['Português', 'horas', 'estacionamento', 'Standard input', 'Run parkfee',
          'valorminimo', 'valormaximo', 'cidade', 'Standard input', 'Run tempclass', null]);
        for (const { name, ring } of stops.slice(0, -1)) {
          assert.ok(ring.drawn, `the focus ring of ${name} is drawn`);
          assert.deepEqual(ring.covered, [], `the focus ring of ${name} covers no text`);
        }
        await b.open();
        // From the top: past the switch into horas, a new value, on to estacionamento, Enter.
        await b.keys('Tab', 'Tab', 'select all', '3', 'Tab', 'select all', '48');
        await b.answer('parkfee', () => b.keys('Enter'));
        assert.equal(await b.shown('parkfee', 'stdout'), '960 (no newline at the end)');
        assert.equal(await b.focused(), 'estacionamento');
        // Onward through the input and the button to tempclass, whose button Enter presses.
        await b.keys('Tab', 'Tab', 'Tab', 'select all', '10', 'Tab', 'select all', '20', 'Tab', 'select all', 'lisboa', 'Tab', 'Tab');
        await b.answer('tempclass', () => b.keys('Enter'));
        assert.equal(await b.shown('tempclass', 'stdout'), 'classificacaob25↵');
        // The switch is the first stop, and Enter turns it.
        await b.open();
        await b.keys('Tab', 'Enter');
        assert.equal(await b.lang(), 'pt');
        assert.equal(await b.focused(), 'English');
        assert.deepEqual(await b.breaches(), []);
      });

      test('each result is a live region in the accessibility tree before the first run', async (t) => {
        await b.open();
        for (const program of PROGRAMS) {
          const region = await b.evaluate((id) => {
            const e = document.getElementById(id);
            return { empty: !e.firstChild, role: e.getAttribute('role'), live: e.getAttribute('aria-live'), hidden: look.hidden(e) };
          }, `${program}-result`);
          assert.deepEqual(region, { empty: true, role: 'status', live: 'polite', hidden: [] }, `${program}'s result`);
          if (engine === 'chromium') {
            const seen = await b.page.accessibility.snapshot({ root: await b.page.$(`#${program}-result`), interestingOnly: false });
            t.diagnostic(`${program}'s result in Chromium's accessibility tree before a run: ${JSON.stringify(seen)}`);
            assert.equal(seen?.role, 'status', `${program}'s result is in the accessibility tree`);
          }
        }
        // A newline's mark is read as the word, in Chromium's tree (Firefox shows none over BiDi):
        // as an image named so, or as text, not as a name on a plain span, which screen readers drop.
        if (engine === 'chromium') {
          await b.fill([['cidade', 'faro']]);
          const seen = await b.page.accessibility.snapshot({ root: await b.page.$('#tempclass-result'), interestingOnly: false });
          const named = [];
          const walk = (node) => {
            if (node.name === 'newline') named.push(node.role);
            node.children?.forEach(walk);
          };
          walk(seen);
          assert.ok(named.length && named.every((role) => ['image', 'img', 'StaticText'].includes(role)),
            `the newline mark is read as ${JSON.stringify(named)}`);
        }
      });

      // What a phone and a screen reader need of each field: the keyboard a phone opens for it (digits
      // for a whole number; the minus sign and any other text still typed, as it stays a text field)
      // and the hint a screen reader reads with its label, in the page's language.
      const FIELDS = [
        ['parkfee', ['horas', 'horas'], 'numeric', ['number of hours, a whole number', 'número de horas (inteiro)']],
        ['parkfee', ['estacionamento', 'estacionamento'], 'numeric',
          ['parking value, a whole number', 'valor de estacionamento (inteiro)']],
        ['tempclass', ['valorminimo', 'valorminimo'], 'numeric', ['minimum temperature, a whole number', 'temperatura mínima (inteiro)']],
        ['tempclass', ['valormaximo', 'valormaximo'], 'numeric', ['maximum temperature, a whole number', 'temperatura máxima (inteiro)']],
        ['tempclass', ['cidade', 'cidade'], '', ['city, one word', 'cidade (uma só palavra)']],
        ...PROGRAMS.map((program) => [program, ['Standard input', 'Entrada padrão'], '', [
          'Made from the fields above; you may edit it and run it with the button. Enter in a field fills it again and runs the program.',
          'Preenchida com os valores dos campos acima; pode editá-la e executá-la com o botão. ' +
          'Premir Enter num campo volta a preenchê-la e executa o programa.']]),
      ];

      test('each field gives a phone its keyboard and a screen reader its hint, and the switch is read in its language', async () => {
        await b.open();
        for (const [n, language] of ['en', 'pt'].entries()) {
          if ((await b.lang()) !== language) await b.page.click('#language');
          for (const [program, labels, keyboard, hints] of FIELDS) {
            const where = `${program}'s ${labels[n]}, in ${language}`;
            const field = await b.field(labels[n], program);
            const seen = await b.page.$eval(field, (e) => ({
              kind: e.type, keyboard: e.inputMode,
              hint: (e.getAttribute('aria-describedby') ?? '').split(/\s+/).filter(Boolean)
                .map((id) => document.getElementById(id)?.textContent ?? `no #${id}`).join(' '),
              // The hint read is the one shown beside the field.
              beside: e.closest('.field')?.querySelector('.hint')?.textContent,
            }));
            assert.deepEqual(seen, { kind: labels[0] === 'Standard input' ? 'textarea' : 'text', keyboard, hint: hints[n], beside: hints[n] },
              where);
            if (engine === 'chromium') {
              const node = await b.page.accessibility.snapshot({ root: await b.page.$(field), interestingOnly: false });
              assert.deepEqual([node?.name, node?.description], [labels[n], hints[n]], `${where}, in Chromium's accessibility tree`);
            }
          }
          // The switch names the other language in that language, and says so, so that a screen
          // reader speaks "Português" as Portuguese on the English page.
          const other = language === 'en' ? 'pt' : 'en';
          const change = await b.page.$eval('#language', (e, other, own) => ({
            text: e.innerText, other: e.matches(`:lang(${other})`), own: e.matches(`:lang(${own})`),
          }), other, language);
          assert.deepEqual(change, { text: language === 'en' ? 'Português' : 'English', other: true, own: false },
            `the switch on the page in ${language}`);
        }
      });

      test('a phone lays the page out at its own width, and may zoom it', async () => {
        const content = await b.evaluate(() => [...document.querySelectorAll('meta[name=viewport]')].map((m) => m.content));
        assert.equal(content.length, 1, 'the page has one viewport');
        const viewport = Object.fromEntries(content[0].split(',').map((p) => p.trim().split('=').map((w) => w.trim())));
        assert.deepEqual(viewport, { width: 'device-width', 'initial-scale': '1' }, `the viewport ${content[0]}`);
        // Only Chromium's protocol plays a phone, whose browser lays out a page without a viewport
        // 980 px wide and shrinks it.
        if (engine !== 'chromium') return;
        try {
          await b.page.setViewport({ width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
          await b.open();
          await b.fill([['horas', '1'], ['estacionamento', '2']]);
          const laid = await b.evaluate(() => ({ inner: window.innerWidth, wide: document.documentElement.scrollWidth, zoom: visualViewport.scale }));
          assert.deepEqual(laid, { inner: 360, wide: 360, zoom: 1 }, 'the page on a phone 360 px wide');
        } finally {
          await b.page.setViewport({ width: 1024, height: 900 });
        }
      });

      test('the switch changes the language', async () => {
        await b.open();
        assert.equal(await b.lang(), 'en');
        await b.fill([['horas', '1'], ['estacionamento', '2']]);
        assert.equal(await b.shown('parkfee', 'stdout'), 'paga 3 euros (no newline at the end)');
        assert.equal(await b.page.$eval('#language', (e) => e.innerText), 'Português');
        await b.page.click('#language');
        assert.equal(await b.lang(), 'pt');
        assert.equal(await b.page.$eval('h1', (e) => e.innerText), 'parkfee e tempclass, no seu navegador');
        // The result already shown is said again in the new language; the program's bytes are its own.
        assert.equal(await b.shown('parkfee', 'stdout'), 'paga 3 euros (sem mudança de linha no fim)');
        assert.equal(await b.shown('parkfee', 'status'), '0 (sucesso)');
        assert.equal(await b.shown('parkfee', 'stderr'), '(vazia)');
        assert.equal(await b.page.$eval('#parkfee-result dt:nth-of-type(2)', (e) => e.innerText), 'Saída de erro padrão');
        assert.equal(await b.page.$eval('#language', (e) => e.innerText), 'English');
        await b.page.click('#language');
        assert.equal(await b.page.$eval('h1', (e) => e.innerText), 'parkfee and tempclass, in your browser');
      });

      test('no request is made, and the page works with the network cut off', async () => {
        const asked = [];
        const tab = b.page;
        // Every request but the page's and those for what is written into it (data: URLs) is
        // noted and stopped.
        const watch = (request) => {
          const url = request.url();
          if (!url.startsWith('data:')) asked.push(url);
          if (url === `${origin}/` || url.startsWith('data:')) request.continue();
          else request.abort();
        };
        await tab.setRequestInterception(true);
        tab.on('request', watch);
        const before = requests[engine].length;
        try {
          await b.open();
          await b.fill([['horas', '2'], ['estacionamento', '10']]);
          assert.equal(await b.shown('parkfee', 'stdout'), '67 (no newline at the end)');
          assert.deepEqual(asked, [`${origin}/`]);
          assert.deepEqual(requests[engine].slice(before), ['/']);
          assert.equal(await b.evaluate(() => performance.getEntriesByType('resource').length), 0);
          // Nothing in the page names anything outside it: its one link, the icon, is written into it.
          const links = await b.evaluate(() => [...document.querySelectorAll('[src], [href], iframe, object, embed')]
            .map((e) => `${e.tagName.toLowerCase()} ${e.getAttribute('src') ?? e.getAttribute('href')}`));
          assert.deepEqual(links, ['link data:,']);
          // The page's policy refuses any connection, even one the page never makes.
          const refused = await b.evaluate(() => fetch('http://127.0.0.1:9/').then(() => 'fetched', (e) => e.name));
          assert.equal(refused, 'TypeError');
          await b.until(() => window.breaches.length > 0);
          assert.deepEqual((await b.breaches()).map((v) => v.split(' ')[0]), ['connect-src']);
          assert.deepEqual(asked, [`${origin}/`]);
          await b.offline(true);
          try {
            await b.fill([['valorminimo', '10'], ['valormaximo', '20'], ['cidade', 'lisboa']]);
            assert.equal(await b.shown('tempclass', 'stdout'), 'classificacaob25↵');
          } finally {
            await b.offline(false);
          }
        } finally {
          tab.off('request', watch);
          await tab.setRequestInterception(false);
        }
      });

      test('nothing overflows at 320 px, nor at 200 % zoom', async () => {
        try {
          for (const width of [320, 640]) {
            await b.resize(width, 700);
            await b.open();
            await b.page.click(await b.field('Standard input', 'parkfee'));
            await b.keys('select all', `1 ${'9'.repeat(200)}`);
            await b.press('parkfee');
            await b.fill([['cidade', 'uma-cidade-com-um-nome-muito-longo-que-nao-cabe-numa-linha']]);
            const wide = await b.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
            assert.ok(wide[0] <= wide[1], `at ${width} px the page is ${wide[0]} px wide`);
          }
        } finally {
          await b.resize(1024, 900);
        }
      });

      // axe-core, and every text's contrast, in both languages and both schemes: before a run, after
      // one, and after a refusal by each program.
      for (const scheme of ['light', 'dark']) {
        test(`in ${scheme}, axe-core finds nothing, and every text and the focus ring stand out`, async (t) => {
          const d = scheme === 'light' ? b : await Browser.launch(engine, { scheme });
          try {
            const lowest = { text: { ratio: Infinity }, ring: { ratio: Infinity } };
            const measure = async (when) => {
              const { declared, found } = await d.evaluate(() => look.texts());
              assert.ok(declared, 'html or body declares the page\'s background');
              for (const f of found) {
                if (f.ratio < lowest.text.ratio) lowest.text = f;
                assert.ok(f.ratio >= 4.5, `${when}: "${f.text}" (${f.where}) is ${f.ratio.toFixed(2)}:1`);
              }
              assert.deepEqual(await d.axe(), [], `axe-core, ${when}`);
            };
            for (const language of ['en', 'pt']) {
              await d.open();
              if ((await d.lang()) !== language) await d.page.click('#language');
              await measure(`${language}, before a run`);
              for (const { name, ring } of (await d.stops(10))) {
                assert.ok(ring.drawn, `the focus ring of ${name} is drawn`);
                if (ring.ratio < lowest.ring.ratio) lowest.ring = { ratio: ring.ratio, text: name };
                assert.ok(ring.ratio >= 3, `the focus ring of ${name} is ${ring.ratio.toFixed(2)}:1`);
              }
              for (const program of PROGRAMS) await d.press(program);
              await measure(`${language}, after a run`);
              for (const [program, refused] of [['parkfee', 'abc'], ['tempclass', '5']]) {
                await d.page.click(`#${program}-input`);
                await d.keys('select all', refused);
                await d.press(program);
              }
              assert.equal(await d.shown('tempclass', 'status'), language === 'en' ? '1 (failure)' : '1 (falha)');
              await measure(`${language}, after a refusal`);
            }
            t.diagnostic(`${engine}, ${scheme}: lowest text contrast ${lowest.text.ratio.toFixed(2)}:1 ` +
              `("${lowest.text.text}", ${lowest.text.where}); lowest focus ring ${lowest.ring.ratio.toFixed(2)}:1 (${lowest.ring.text})`);
          } finally {
            if (d !== b) await d.close();
          }
        });
      }

      // The language of the browser decides the page's: the first of its list that the page has,
      // with or without a region.
      describe('the language of the browser', { concurrency: true }, () => {
        for (const [languages, language] of [['pt-PT,pt,en', 'pt'], ['pt-BR', 'pt'], ['fr-FR,pt-BR,en', 'pt'], ['de-DE,fr', 'en']]) {
          test(`a browser asking for ${languages} gets the page in ${language}`, async () => {
            const other = await Browser.launch(engine, { languages });
            try {
              await other.open();
              assert.equal(await other.lang(), language, `the page's language in a browser asking for ${languages}`);
              if (language === 'pt') {
                assert.equal(await other.page.$eval('#language', (e) => e.innerText), 'English');
                assert.equal(await other.value('Entrada padrão', 'parkfee'), '2 10\n');
                await other.page.click(await other.field('horas'));
                await other.answer('parkfee', () => other.keys('Enter'));
                assert.equal(await other.shown('parkfee', 'stdout'), '67 (sem mudança de linha no fim)');
                assert.equal(await other.page.$eval('#parkfee-result h3', (e) => e.innerText), 'Resultado');
              }
            } finally {
              await other.close();
            }
          });
        }
      });
    });
  }
});

// The page with both programs run on its examples, whole, `width` pixels wide, in Chromium.
async function screenshot(file, width) {
  const b = await Browser.launch('chromium');
  try {
    await b.page.setViewport({ width, height: 800, deviceScaleFactor: 1, isMobile: width < 600 });
    await b.open();
    for (const program of PROGRAMS) await b.press(program);
    await b.evaluate(() => {
      document.activeElement.blur();
      window.scrollTo(0, 0);
    });
    await b.page.screenshot({ path: file, fullPage: true });
  } finally {
    await b.close();
  }
}
