// The three engines a page is played in: Chromium and Firefox through
// puppeteer-core (Chromium's DevTools protocol, Firefox's WebDriver BiDi),
// and WebKitGTK through its WebDriver, WebKitWebDriver, on an X server of
// its own (Xvfb), driven by selenium-webdriver. Each gives a browser whose
// pages answer the part of puppeteer's Page that the Player of player.js
// and the tests use, so that one test plays the page in any of them.
'use strict';

const {spawn, execFileSync} = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {after, before} = process.env.NO_NODE_TEST ? {} : require('node:test');
const {Builder, By} = require('selenium-webdriver');
const {launch: launchChromium, serve} = require('./player.js');

const kEngines = ['chromium', 'firefox', 'webkit'];
// A deadline for a browser or its driver to start; only a hang reaches it.
const kStartDeadline = 30000;

function profileFolder(engine) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `paddleball-${engine}-`));
}

// A browser's helper processes may still be writing their last files into
// the profile as it goes: its removal tries again a few times.
function removeProfile(profile) {
  fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
}

// Headless Firefox with a profile of its own, removed when it closes. Its
// touch events are turned on, as on a phone, so that a touch reaches the
// page as touchstart (Linux's Firefox has them only with a touch screen).
async function launchFirefox(executablePath) {
  const profile = profileFolder('firefox');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath,
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {'dom.w3c_touch_events.enabled': 1},
    timeout: kStartDeadline,
  });
  return {
    browser,
    close: async () => {
      try {
        await browser.close();
      } finally {
        removeProfile(profile);
      }
    },
  };
}

// ---- WebKitGTK ----

// Runs program with args until it exits; gives what it wrote.
function run(program, args) {
  return execFileSync(program, args, {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
}

// A port on 127.0.0.1 that nothing listens on now.
async function freePort() {
  const server = net.createServer();
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  const {port} = server.address();
  await new Promise((closed) => server.close(closed));
  return port;
}

// Waits until child writes a line matching pattern on stream; gives the
// match. Fails when it exits first, or at the deadline.
function waitForLine(child, stream, pattern, what) {
  return new Promise((found, failed) => {
    let seen = '';
    const timer = setTimeout(() => failed(new Error(`${what} did not start: ${seen}`)), kStartDeadline);
    const onData = (data) => {
      seen += data;
      const match = pattern.exec(seen);
      if (match) {
        clearTimeout(timer);
        stream.off('data', onData);
        found(match);
      }
    };
    stream.on('data', onData);
    child.once('exit', (code) => {
      clearTimeout(timer);
      failed(new Error(`${what} exited (${code}): ${seen}`));
    });
  });
}

// Waits until child takes connections on port of 127.0.0.1 (it says
// nothing when it does). Fails when it exits first, or at the deadline.
async function listening(child, port, what) {
  const deadline = Date.now() + kStartDeadline;
  for (;;) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`${what} exited (${child.exitCode ?? child.signalCode})`);
    }
    const connected = await new Promise((done) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.destroy();
        done(true);
      });
      socket.on('error', () => done(false));
    });
    if (connected) {
      return;
    }
    if (Date.now() > deadline) {
      throw new Error(`${what} took no connection on port ${port}`);
    }
    await new Promise((later) => setTimeout(later, 50));
  }
}

// Stops child and waits until it has gone.
async function stop(child) {
  if (child.exitCode === null && child.signalCode === null) {
    const gone = new Promise((exited) => child.once('exit', exited));
    child.kill();
    await gone;
  }
}

// Whether any process of the process group leader leads is left.
function groupLeft(leader) {
  try {
    process.kill(-leader.pid, 0);
    return true;
  } catch (error) {
    return error.code === 'EPERM';
  }
}

// Stops leader, which leads a process group of its own, and every process
// it started (a browser and its helper processes, which go on writing into
// their profile for a while otherwise), and waits until they have gone:
// asked to end, then killed should they not within the deadline.
async function stopGroup(leader) {
  const deadline = Date.now() + 10000;
  let signal = 'SIGTERM';
  while (groupLeft(leader)) {
    try {
      process.kill(-leader.pid, signal);
    } catch {
      return;  // gone meanwhile
    }
    if (Date.now() > deadline) {
      if (signal === 'SIGKILL') {
        return;  // only the dead are left, for their parent to reap
      }
      signal = 'SIGKILL';
    }
    await new Promise((later) => setTimeout(later, 50));
  }
}

// An X server of its own, on a display number it picks itself, that only
// holders of its cookie may use. The server takes every cookie of its
// authority file, whatever display the entry names; the clients look theirs
// up by the display, which is known only once the server has picked it.
async function startX(profile) {
  const cookie = crypto.randomBytes(16).toString('hex');
  const authority = path.join(profile, 'Xauthority');
  run('xauth', ['-q', '-f', authority, 'add', ':0', '.', cookie]);
  const server = spawn('Xvfb', ['-displayfd', '1', '-auth', authority, '-nolisten', 'tcp', '-screen', '0', '1920x1200x24'],
      {stdio: ['ignore', 'pipe', 'pipe']});
  server.stderr.resume();  // its warnings, of no use here
  server.stdout.setEncoding('utf8');
  const [, display] = await waitForLine(server, server.stdout, /^(\d+)\n/, 'Xvfb');
  run('xauth', ['-q', '-f', authority, 'add', `:${display}`, '.', cookie]);
  return {server, env: {DISPLAY: `:${display}`, XAUTHORITY: authority}};
}

// The browser window's own bars, made as small as GTK lets them: the
// window can then be as narrow as a phone (MiniBrowser's toolbar would keep
// it 447 px wide or more).
const kSmallWindowBars = '* { min-width: 0; min-height: 0; margin: 0; padding: 0; border-width: 0; font-size: 1px; ' +
                         '-gtk-icon-transform: scale(0); }\n';

// puppeteer's names of keys, in WebDriver's.
const kWebDriverKeys = {
  Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Tab: '\uE004', Control: '\uE009', Shift: '\uE008',
  ArrowUp: '\uE013', ArrowDown: '\uE015', ArrowLeft: '\uE012', ArrowRight: '\uE014',
};
function webDriverKey(key) {
  if (kWebDriverKeys[key]) {
    return kWebDriverKeys[key];
  }
  if ([...key].length !== 1) {
    throw new Error(`no WebDriver key for ${key}`);
  }
  return key;
}

// A function and its arguments as a WebDriver script, or an expression: its
// value given back, and a promise's once it settles.
function script(fn) {
  return typeof fn === 'string' ? `return ${fn};` : `return (${fn}).apply(null, arguments);`;
}

// A page of WebKitGTK, in a browser session of its own: the part of
// puppeteer's Page that the tests use, with no touch (WebKitGTK's WebDriver
// has none).
class WebKitPage {
  constructor(driver) {
    this.driver = driver;
    this.keyboard = {
      type: (text) => this.driver.actions().sendKeys(...[...text].map(webDriverKey)).perform(),
      press: (key) => this.driver.actions().keyDown(webDriverKey(key)).keyUp(webDriverKey(key)).perform(),
      down: (key) => this.driver.actions().keyDown(webDriverKey(key)).perform(),
      up: (key) => this.driver.actions().keyUp(webDriverKey(key)).perform(),
    };
  }

  // The page's own size (its viewport): the window is that and its bars.
  // GTK gives the window its size when it gets round to it: the page is
  // watched for some frames until it has the size, and if it has not, the
  // window is asked again, with its bars measured as they are then.
  async setViewport({width, height}) {
    const window = this.driver.manage().window();
    const deadline = Date.now() + 20000;
    for (;;) {
      const bars = this.bars ?? {width: 0, height: 0};
      await window.setRect({width: width + bars.width, height: height + bars.height});
      const shown = await this.evaluate((wanted) => new Promise((sized) => {
        let frames = 0;
        const look = () => {
          if (innerWidth === wanted.width && innerHeight === wanted.height || ++frames > 30) {
            sized({width: innerWidth, height: innerHeight});
          } else {
            requestAnimationFrame(look);
          }
        };
        look();
      }), {width, height});
      if (shown.width === width && shown.height === height) {
        return;
      }
      if (Date.now() > deadline) {
        throw new Error(`a window of ${width} by ${height} asked for, ${shown.width} by ${shown.height} shown`);
      }
      const outer = await window.getRect();
      this.bars = {width: outer.width - shown.width, height: outer.height - shown.height};
    }
  }

  async goto(url) {
    await this.driver.get(url);
  }

  async evaluate(fn, ...args) {
    return this.driver.executeScript(script(fn), ...args);
  }

  async $eval(selector, fn, ...args) {
    return this.evaluate(new Function('selector', 'fn', '...args', `
      const element = document.querySelector(selector);
      if (!element) {
        throw new Error('nothing matches ' + selector);
      }
      return new Function('return ' + fn)()(element, ...args);`), selector, String(fn), ...args);
  }

  // The box of what selector shows, as puppeteer's ElementHandle gives it;
  // null when nothing matches.
  async $(selector) {
    const box = await this.evaluate((chosen) => {
      const element = document.querySelector(chosen);
      const rect = element?.getBoundingClientRect();
      return rect && {x: rect.x, y: rect.y, width: rect.width, height: rect.height};
    }, selector);
    return box && {boundingBox: async () => (box.width > 0 || box.height > 0 ? box : null)};
  }

  // Waits, a frame at a time, until fn(...args) holds in the page.
  async waitForFunction(fn, {timeout = 30000} = {}, ...args) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const result = await this.evaluate(new Function('fn', '...args', `
        const result = new Function('return ' + fn)()(...args);
        return Promise.resolve(result).then((value) =>
          value || new Promise((shown) => requestAnimationFrame(() => shown(value))));`), String(fn), ...args);
      if (result) {
        return result;
      }
      if (Date.now() > deadline) {
        throw new Error(`waited ${timeout} ms for ${fn}`);
      }
    }
  }

  async waitForSelector(selector, options) {
    return this.waitForFunction((chosen) => document.querySelector(chosen) !== null, options, selector);
  }

  async click(selector) {
    await this.driver.findElement(By.css(selector)).click();
  }

  async screenshot({path: file}) {
    fs.writeFileSync(file, Buffer.from(await this.driver.takeScreenshot(), 'base64'));
  }

  async close() {
    await this.driver.quit();
  }
}

// WebKitGTK's MiniBrowser, a session of WebKitWebDriver for each page, on an
// X server of their own; every file they write (GTK's settings and caches)
// in a profile folder, removed when the browser closes.
async function launchWebKit(executablePath) {
  const profile = profileFolder('webkit');
  const x = await startX(profile);
  const config = path.join(profile, 'config');
  fs.mkdirSync(path.join(config, 'gtk-3.0'), {recursive: true});
  fs.writeFileSync(path.join(config, 'gtk-3.0', 'gtk.css'), kSmallWindowBars);
  const port = await freePort();
  // The driver leads a process group of its own, with the browsers it
  // starts and theirs, so that all of them are stopped together.
  const driver = spawn(executablePath, [`--port=${port}`, '--host=local'], {
    detached: true,
    stdio: ['ignore', 'ignore', 'ignore'],
    env: {...process.env, ...x.env, HOME: profile, XDG_CONFIG_HOME: config, XDG_CACHE_HOME: path.join(profile, 'cache'),
      XDG_DATA_HOME: path.join(profile, 'data'), XDG_RUNTIME_DIR: profile, MESA_SHADER_CACHE_DISABLE: 'true'},
  });
  await listening(driver, port, 'WebKitWebDriver');
  // WebKitWebDriver keeps one session at a time: a page left open (by a
  // test that failed) is closed for the next.
  const pages = new Set();
  const browser = {
    newPage: async () => {
      await Promise.allSettled([...pages].map((page) => page.close()));
      const session = await new Builder().usingServer(`http://127.0.0.1:${port}`)
          .withCapabilities({browserName: 'MiniBrowser', 'webkitgtk:browserOptions': {args: ['--automation']}})
          .build();
      const page = new WebKitPage(session);
      const close = page.close.bind(page);
      page.close = async () => {
        pages.delete(page);
        await close();
      };
      pages.add(page);
      return page;
    },
  };
  return {
    browser,
    close: async () => {
      try {
        await Promise.all([...pages].map((page) => page.close()));
      } finally {
        await stopGroup(driver);
        await stop(x.server);
        removeProfile(profile);
      }
    },
  };
}

// engine's browser (one of kEngines) from its executable: for WebKitGTK,
// WebKitWebDriver.
async function launchEngine(engine, executablePath) {
  switch (engine) {
    case 'chromium':
      return launchChromium(executablePath);
    case 'firefox':
      return launchFirefox(executablePath);
    case 'webkit':
      return launchWebKit(executablePath);
    default:
      throw new Error(`no engine ${engine}: the engines are ${kEngines.join(', ')}`);
  }
}

// For a file of tests: the site served and engine's browser launched before
// its first test, both closed after its last.
function siteAndEngine(site, engine, executable) {
  const shared = {};
  before(async () => {
    shared.server = await serve(path.resolve(site));
    shared.browser = await launchEngine(engine, executable);
  });
  after(async () => {
    try {
      await shared.browser?.close();
    } finally {
      shared.server?.close();
    }
  });
  return shared;
}

module.exports = {kEngines, launchEngine, siteAndEngine};
