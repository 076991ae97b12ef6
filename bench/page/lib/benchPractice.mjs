// One practice size, measured: first loads on fresh orbisk processes, later loads on the
// same process, then on the last page the search, opening clients, logging sessions,
// adding clients and scrolling, with the page's and the core's memory around them.
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { summarizeAnswers, trackApiTraffic } from './apiTraffic.mjs';
import { formatMs, median, percentile, summarizeTries } from './figures.mjs';
import { inspectPractice } from './inspectPractice.mjs';
import { addClient, logSession, openClient, setSearch, typeSearch } from './interactions.mjs';
import { memorySnapshot } from './memory.mjs';
import { startOrbisk } from './orbiskProcess.mjs';
import { installPageProbes } from './pageProbes.mjs';
import { E2E_LIB } from './paths.mjs';
import { copyPractice } from './practiceFolder.mjs';
import { scrollList } from './scrolling.mjs';
import { pageLoad } from './timedStep.mjs';

// Typed one key at a time; each holds names of the generated practice at every length.
const SEARCHES = ['car', 'ann', 'mar', 'lee', 'son'];

async function e2eHelpers() {
  try {
    const { openBrowser } = await import(pathToFileURL(join(E2E_LIB, 'browser.mjs')).href);
    const { startFakeGeocoder } = await import(pathToFileURL(join(E2E_LIB, 'fakeGeocoder.mjs')).href);
    return { openBrowser, startFakeGeocoder };
  } catch (error) {
    throw new Error(`cannot load the browser helpers of tests/e2e (run npm ci there first): ${error.message}`);
  }
}

// A step's tries with their answers summed up: times, and the core's answers per try.
function stepFigures(tries) {
  const perTry = tries.map((t) => summarizeAnswers(t.answers));
  let largest = null;
  for (const answers of perTry) if (answers.largest && (!largest || answers.largest.bytes > largest.bytes)) largest = answers.largest;
  return {
    ...summarizeTries(tries),
    largestAnswer: largest,
    medianApiBytesPerTry: median(perTry.map((a) => a.totalBytes)),
    medianApiCallsPerTry: median(perTry.map((a) => a.calls)),
    details: tries.map(({ answers, ...rest }, i) => ({ ...rest, api: { ...perTry[i], answers: answers?.answers ?? [] } })),
  };
}

async function attempt(what, run) {
  try {
    return await run();
  } catch (error) {
    return { error: `${what}: ${error.message.split('\n')[0]}` };
  }
}

export async function benchPractice(practice, { runs, stepTimeoutMs, scrollSeconds, keepWork = false, log = console.log }) {
  const { openBrowser, startFakeGeocoder } = await e2eHelpers();
  const loadBefore = loadavg()[0];
  const work = copyPractice(practice);
  const geocoder = await startFakeGeocoder();
  const env = { ORBISK_GEOCODING_URL: geocoder.url };
  const opened = [];
  const consoleErrors = [];
  let server = null;
  try {
    log(`  reading the practice (copy in ${work.dir})`);
    server = await startOrbisk(work, { env });
    await server.waitForDatabase();
    const facts = await inspectPractice(work.dataDir, { samples: runs });
    await server.stop();
    server = null;
    const expectedClients = facts.clients.length;

    const firstLoads = [];
    const laterLoads = [];
    let page = null;
    let traffic = null;
    for (let r = 0; r < runs; r++) {
      server = await startOrbisk(work, { env });
      const browser = await openBrowser();
      opened.push(browser);
      page = await browser.newPage();
      page.setDefaultTimeout(stepTimeoutMs);
      page.on('console', (message) => {
        if (message.type() !== 'error') return;
        const where = message.text().startsWith('Failed to load resource') ? ` (${message.location()?.url})` : '';
        consoleErrors.push(`${message.text().split('\n')[0]}${where}`);
      });
      await page.addInitScript(installPageProbes, { expectedClients });
      traffic = trackApiTraffic(page);
      firstLoads.push(await pageLoad(page, server.url, { timeoutMs: stepTimeoutMs, traffic }));
      await traffic.idle(stepTimeoutMs);
      laterLoads.push(await pageLoad(page, server.url, { timeoutMs: stepTimeoutMs, traffic }));
      await traffic.idle(stepTimeoutMs);
      const shown = (load) => load.error ?? formatMs(load.ms);
      log(`  load ${r + 1}/${runs}: first ${shown(firstLoads.at(-1))}, later ${shown(laterLoads.at(-1))}`);
      if (r < runs - 1) {
        await browser.close();
        await server.stop();
        server = null;
      }
    }
    traffic.pause();
    const afterLoad = await memorySnapshot(page, server);

    const options = { timeoutMs: stepTimeoutMs, traffic };
    const settleThen = async (what, run) => {
      await traffic.idle(stepTimeoutMs);
      return attempt(what, run);
    };

    const keystrokes = [];
    for (let r = 0; r < runs; r++) {
      const typed = await settleThen('search', () => typeSearch(page, facts, SEARCHES[r % SEARCHES.length], options));
      keystrokes.push(...(Array.isArray(typed) ? typed : [typed]));
    }
    const skippedKeys = keystrokes.filter((k) => k.skipped);
    const timedKeys = keystrokes.filter((k) => !k.skipped);
    log(`  search: ${timedKeys.length} key presses timed, ${skippedKeys.length} left out`);

    const openings = [];
    for (let r = 0; r < runs; r++) {
      const client = facts.samples[r % Math.max(1, facts.samples.length)];
      openings.push(client ? await settleThen('open client', () => openClient(page, facts, client, options)) : { error: 'no client with sessions' });
    }
    log(`  opened ${openings.filter((o) => !o.error).length}/${runs} clients`);

    const stamp = Date.now().toString(36);
    const logged = [];
    for (let r = 0; r < runs; r++) logged.push(await settleThen('log session', () => logSession(page, `Bench session ${stamp} ${r + 1}`, options)));
    log(`  logged ${logged.filter((o) => !o.error).length}/${runs} sessions`);

    const added = [];
    for (let r = 0; r < runs; r++) {
      const name = `Bench Client ${stamp} ${r + 1}`;
      added.push(await settleThen('add client', () => addClient(page, facts, name, options)));
      facts.clients.push({ name, birth_place: 'London, England, United Kingdom' });
    }
    log(`  added ${added.filter((o) => !o.error).length}/${runs} clients`);

    await traffic.idle(stepTimeoutMs);
    const scrolls = [];
    const cleared = await attempt('clear search', () => setSearch(page, facts, '', stepTimeoutMs));
    for (let r = 0; r < runs && !cleared?.error; r++) scrolls.push(await attempt('scroll', () => scrollList(page, { seconds: scrollSeconds })));
    const intervals = scrolls.flatMap((s) => s.intervals ?? []);

    await traffic.idle(stepTimeoutMs);
    const atEnd = await memorySnapshot(page, server);
    await traffic.settle();

    return {
      practice: { dir: practice.dir, clients: expectedClients, sessions: facts.sessions },
      runs,
      // Other work on the machine shows in every figure; the 1-minute load average says how much.
      loadAverage: { atStart: loadBefore, atEnd: loadavg()[0], cpus: cpus().length },
      steps: {
        firstLoad: stepFigures(firstLoads),
        laterLoad: stepFigures(laterLoads),
        keystroke: { ...stepFigures(timedKeys), skipped: skippedKeys.map((k) => k.query) },
        openClient: stepFigures(openings),
        logSession: stepFigures(logged),
        addClient: stepFigures(added),
      },
      scroll: {
        frames: intervals.length,
        medianFrameMs: median(intervals),
        p95FrameMs: percentile(intervals, 95),
        worstFrameMs: intervals.length ? Math.max(...intervals) : null,
        gapFrames: scrolls.reduce((sum, s) => sum + (s.gapFrames ?? 0), 0),
        scrolledPx: scrolls.reduce((sum, s) => sum + (s.scrolledPx ?? 0), 0),
        errors: [cleared?.error, ...scrolls.map((s) => s.error)].filter(Boolean),
        details: scrolls.map(({ intervals: frames = [], ...rest }) => ({
          ...rest, frames: frames.length, medianFrameMs: median(frames), p95FrameMs: percentile(frames, 95),
        })),
      },
      memory: { afterLoad, atEnd },
      pageErrors: opened.flatMap((b) => b.errors),
      consoleErrors,
    };
  } finally {
    for (const b of opened) await b.close().catch(() => {});
    await server?.stop();
    await geocoder.stop();
    if (keepWork) log(`  kept the working copy in ${work.dir}`);
    else work.remove();
  }
}
