// How long the chart dialog takes to open in the page: from the click on "Draw Birth
// Chart" in the Charts menu to the wheel and every panel shown, in Chromium against a real
// `orbisk serve`, median over 20 opens (after two warm-up opens).
//
//     node bench/page/chart-dialog-bench.mjs [--opens N]
//
// Needs the browser helpers of the end-to-end tests (`cd tests/e2e && npm ci` once) and the
// built program (`ORBISK_BIN`, by default build/src/orbisk).
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
process.env.ORBISK_BIN ??= join(root, 'build', 'src', 'orbisk');
const { openBrowser } = await import(join(root, 'tests', 'e2e', 'lib', 'browser.mjs'));
const { makeHome, startServer } = await import(join(root, 'tests', 'e2e', 'lib', 'orbiskServer.mjs'));

const opensArg = process.argv.indexOf('--opens');
const opens = opensArg > 0 ? Number(process.argv[opensArg + 1]) : 20;
const WARM_UP = 2;

const home = makeHome();
const server = await startServer(home);
const browser = await openBrowser();
try {
  const pick = { label: 'Istanbul, Turkey', latitude: 41.01, longitude: 28.97, timezone: 'Europe/Istanbul', country: 'Turkey' };
  await server.call('addClient', { name: 'Bench Client', birth_date: '1990-05-17', birth_time: '14:30', birth_place: pick.label, pick });
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.locator('.client-entry', { hasText: 'Bench Client' }).click();
  const times = [];
  const requests = []; // the chartDialog call alone: the core and the transport
  for (let i = 0; i < WARM_UP + opens; i += 1) {
    await page.locator('.client-card .charts-menu-button').click();
    const item = page.getByRole('menu').getByRole('menuitem').first();
    await item.waitFor();
    // Timed inside the page: the click, then every frame until the last panel is drawn.
    const ms = await item.evaluate((button) => new Promise((resolve) => {
      const start = performance.now();
      button.click();
      const check = () => {
        const dialog = document.querySelector('.modal-backdrop[data-modal="chart"]');
        if (dialog?.querySelector('.chart-wheel svg[role="img"]') && dialog.querySelector('[data-panel="aspectGrid"]')) {
          const request = performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/chartDialog')).at(-1);
          resolve({ total: performance.now() - start, request: request ? request.responseEnd - request.startTime : NaN });
        }
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    }));
    if (i >= WARM_UP) { times.push(ms.total); requests.push(ms.request); }
    await page.locator('.modal-backdrop[data-modal="chart"] .modal-close').click();
    await page.locator('.modal-backdrop[data-modal="chart"]').waitFor({ state: 'detached' });
  }
  const median = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    const mid = sorted.length / 2;
    return sorted.length % 2 ? sorted[Math.floor(mid)] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  console.log(`chart dialog open (click → wheel and all panels), ${times.length} opens: median ${median(times).toFixed(1)} ms, ` +
              `min ${Math.min(...times).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms; ` +
              `of which the chartDialog call: median ${median(requests).toFixed(1)} ms`);
} finally {
  await browser.close();
  await server.stop();
  home.remove();
}
