#!/usr/bin/env node
// The dashboard's outreach panel in real Chromium against `orbisk serve` on a copy of a
// generated practice (bench/page/generate-practice.mjs):
//   node bench/outreach/panel-page-bench.mjs --practice DIR [--runs 3] [--pages 3]
// Per run, on a fresh process: the time from opening the page to the panel's first groups,
// the core's answer to that first request, then for each further page the time from
// scrolling the list to its end to the next groups shown, with the core's answer time, and
// the time from a click on a row's "Mark as contacted" to that row shown as contacted.
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs, positiveInteger } from '../page/lib/args.mjs';
import { formatMs, median } from '../page/lib/figures.mjs';
import { startOrbisk } from '../page/lib/orbiskProcess.mjs';
import { E2E_LIB, orbiskBinary } from '../page/lib/paths.mjs';
import { copyPractice, practiceFolder, readManifest } from '../page/lib/practiceFolder.mjs';

// Times each outreachPanel answer from request to response, in the order asked.
function trackPanelAnswers(page) {
  const answers = [];
  page.on('requestfinished', async (request) => {
    if (!request.url().includes('/api/outreachPanel')) return;
    const timing = request.timing();
    answers.push({ offset: JSON.parse(request.postData() ?? '{}').offset ?? 0, ms: timing.responseEnd });
  });
  return answers;
}

async function oneRun(practice, openBrowser, { pages, timeoutMs }) {
  const server = await startOrbisk(practice);
  const browser = await openBrowser();
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(timeoutMs);
    const answers = trackPanelAnswers(page);
    const groups = page.locator('.outreach-panel .outreach-group');
    const started = Date.now();
    await page.goto(server.url);
    await groups.first().waitFor();
    const first = { shownMs: Date.now() - started, groups: await groups.count() };
    const next = [];
    for (let p = 0; p < pages; p++) {
      const before = await groups.count();
      const t0 = Date.now();
      await page.locator('.outreach-list').evaluate((list) => { list.scrollTop = list.scrollHeight; });
      await page.waitForFunction((n) => document.querySelectorAll('.outreach-panel .outreach-group').length > n, before);
      next.push({ shownMs: Date.now() - t0, groups: await groups.count() });
    }
    await page.waitForTimeout(200);  // the last answer's timing is recorded once it has finished
    const recorded = answers.map((a) => ({ ...a }));
    // The ✓ of a contacted row is hidden: one fewer means the row is shown as contacted.
    const marks = page.locator('.outreach-panel button[aria-label="Mark as contacted"]');
    const markable = await marks.count();
    const t0 = Date.now();
    await marks.first().click();
    await page.waitForFunction((n) => document.querySelectorAll('.outreach-panel button[aria-label="Mark as contacted"]').length < n, markable);
    return { first, next, markMs: Date.now() - t0, answers: recorded };
  } finally {
    await browser.close();
    await server.stop();
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2), { values: ['practice', 'runs', 'pages', 'step-timeout'], flags: [] });
  if (!args.practice) throw new Error('--practice DIR is required (a folder made by bench/page/generate-practice.mjs)');
  const source = practiceFolder(args.practice);
  const manifest = readManifest(source);
  if (!manifest) throw new Error(`${source.dir} holds no practice.json`);
  const runs = positiveInteger(args.runs ?? '3', '--runs');
  const pages = positiveInteger(args.pages ?? '3', '--pages');
  const timeoutMs = positiveInteger(args['step-timeout'] ?? '120', '--step-timeout') * 1000;
  const { openBrowser } = await import(pathToFileURL(join(E2E_LIB, 'browser.mjs')).href);

  const work = copyPractice(source);  // the scan at opening writes into the practice
  const loadBefore = loadavg()[0];
  const results = [];
  try {
    for (let r = 0; r < runs; r++) {
      const result = await oneRun(work, openBrowser, { pages, timeoutMs });
      results.push(result);
      const firstAnswer = result.answers.find((a) => a.offset === 0);
      const later = result.answers.filter((a) => a.offset > 0).map((a) => formatMs(a.ms)).join(', ');
      console.log(`run ${r + 1}/${runs}: first panel shown ${formatMs(result.first.shownMs)} (answer ${formatMs(firstAnswer?.ms ?? NaN)}), ` +
        `next pages shown ${result.next.map((n) => formatMs(n.shownMs)).join(', ')} (answers ${later}), ` +
        `marked contacted ${formatMs(result.markMs)}`);
    }
  } finally {
    work.remove();
  }
  const firstShown = median(results.map((r) => r.first.shownMs));
  const nextShown = median(results.flatMap((r) => r.next.map((n) => n.shownMs)));
  const nextAnswers = median(results.flatMap((r) => r.answers.filter((a) => a.offset > 0).map((a) => a.ms)));
  console.log(`\n${manifest.requested?.clients ?? '?'} clients / ${manifest.requested?.sessions ?? '?'} sessions, ${runs} runs, ` +
    `${cpus().length} cores, load average ${loadBefore.toFixed(2)} → ${loadavg()[0].toFixed(2)}, ${orbiskBinary()}`);
  console.log(`  first panel shown (median):   ${formatMs(firstShown)}`);
  console.log(`  next page shown (median):     ${formatMs(nextShown)}`);
  console.log(`  next page's answer (median):  ${formatMs(nextAnswers)}`);
  console.log(`  marked contacted (median):    ${formatMs(median(results.map((r) => r.markMs)))}`);
}

main().catch((error) => {
  console.error(`panel-page-bench: ${error.message}`);
  process.exit(1);
});
