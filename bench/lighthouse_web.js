// Google's Lighthouse on the browser edition, as a phone meets it: the site
// served gzipped by a small local server (as a real web server sends it),
// Lighthouse's mobile preset (a phone's screen, a slower CPU and Slow 4G, both
// simulated), in Debian's headless Chromium, a new browser each run. Prints
// each run's scores and the medians of the runs, and what Lighthouse found
// wrong in accessibility, best practices and SEO.
//
// Build the page first (emcmake cmake -S . -B build-web && cmake --build
// build-web), then:
//   NODE_PATH=build-web/node_modules node bench/lighthouse_web.js \
//       [--site build-web/site] [--chromium /usr/bin/chromium] [--runs 3] [--brotli]
// (--brotli: the files sent in Brotli, as a server sends the release's .br
// files, rather than gzipped).
//
// Lighthouse is a package of its own, bench/lighthouse/ (package.json and its
// lock file), which no test needs: the first run installs it there.
//
// The scores vary with the load on the machine (Total Blocking Time above
// all): measure on a quiet one.
'use strict';

const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {parseArgs} = require('node:util');
const {serve, launch} = require('../tests/web/player.js');

const {values: options} = parseArgs({
  options: {
    site: {type: 'string', default: 'build-web/site'},
    chromium: {type: 'string', default: '/usr/bin/chromium'},
    runs: {type: 'string', default: '3'},
    brotli: {type: 'boolean', default: false},
  },
});

const kCategories = ['performance', 'accessibility', 'best-practices', 'seo'];

// Lighthouse is an ES module, installed in bench/lighthouse/ when it is not
// there yet or its lock file has changed since. With npm install, not npm ci:
// one of its packages asks for two others at "latest", which npm 10 and later
// resolve anew on each install, so that their npm ci refuses any lock file
// once a newer version is out, and the overrides that would pin them are
// more than Debian 12's npm can read. The lock file pins the rest; --no-save
// leaves it as it is.
async function importLighthouse() {
  const folder = path.join(__dirname, 'lighthouse');
  const installed = path.join(folder, 'node_modules', '.package-lock.json');
  const lock = path.join(folder, 'package-lock.json');
  if (!fs.existsSync(installed) || fs.statSync(installed).mtimeMs < fs.statSync(lock).mtimeMs) {
    console.log('installing Lighthouse in bench/lighthouse/');
    execFileSync('npm', ['install', '--no-save', '--ignore-scripts', '--no-audit', '--no-fund',
                         '--loglevel=error'], {cwd: folder, stdio: 'inherit'});
  }
  const root = path.join(folder, 'node_modules', 'lighthouse');
  return (await import(pathToFileURL(path.join(root, 'core', 'index.js')))).default;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

(async () => {
  const lighthouse = await importLighthouse();
  const server = await serve(path.resolve(options.site), {gzip: true, brotli: options.brotli});
  const runs = [];
  const flagged = new Map();  // an audit that failed: in how many runs
  try {
    for (let run = 0; run < Number(options.runs); run++) {
      const chromium = await launch(options.chromium);
      try {
        const page = await chromium.browser.newPage();
        const {lhr} = await lighthouse(server.url, {logLevel: 'error', onlyCategories: kCategories},
            undefined, page);
        if (lhr.runtimeError) {
          throw new Error(`Lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
        }
        const score = (category) => Math.round(lhr.categories[category].score * 100);
        const audit = (id) => lhr.audits[id].numericValue;
        const one = {
          performance: score('performance'),
          tbt: audit('total-blocking-time'),
          fcp: audit('first-contentful-paint'),
          lcp: audit('largest-contentful-paint'),
          accessibility: score('accessibility'),
          bestPractices: score('best-practices'),
          seo: score('seo'),
        };
        runs.push(one);
        console.log(`run ${run + 1}: performance ${one.performance} (TBT ${one.tbt.toFixed(0)} ms, ` +
                    `FCP ${one.fcp.toFixed(0)} ms, LCP ${one.lcp.toFixed(0)} ms), ` +
                    `accessibility ${one.accessibility}, best practices ${one.bestPractices}, SEO ${one.seo}`);
        for (const category of kCategories.slice(1)) {
          for (const ref of lhr.categories[category].auditRefs) {
            const result = lhr.audits[ref.id];
            if (ref.weight > 0 && result.score !== null && result.score < 1) {
              const key = `${lhr.categories[category].title}: ${result.title}`;
              flagged.set(key, (flagged.get(key) || 0) + 1);
            }
          }
        }
      } finally {
        await chromium.close();
      }
    }
  } finally {
    server.close();
  }
  const of = (key) => median(runs.map((run) => run[key]));
  console.log(`median of ${runs.length}: performance ${of('performance')}, ` +
              `total blocking time ${of('tbt').toFixed(0)} ms, ` +
              `first contentful paint ${of('fcp').toFixed(0)} ms, ` +
              `largest contentful paint ${of('lcp').toFixed(0)} ms, ` +
              `accessibility ${of('accessibility')}, best practices ${of('bestPractices')}, SEO ${of('seo')}`);
  for (const [what, count] of flagged) {
    console.log(`flagged in ${count} of ${runs.length} runs: ${what}`);
  }
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
