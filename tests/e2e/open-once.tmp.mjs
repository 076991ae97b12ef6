import { openBrowser } from './lib/browser.mjs';
const url = process.argv[2];
const b = await openBrowser();
const page = await b.newPage();
await page.addInitScript(() => {
  window.__marks = [];
  new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__marks.push(`longtask ${e.startTime.toFixed(0)}+${e.duration.toFixed(0)}`); }).observe({ type: 'longtask', buffered: true });
  const mo = new MutationObserver(() => {
    if (!window.__entry && document.querySelector('.client-list .client-entry')) { window.__entry = performance.now(); window.__marks.push(`entry ${performance.now().toFixed(0)}`); }
    const f = document.querySelector('.stat-card .stat-figure');
    if (!window.__fig && f && f.textContent.trim() !== '0') { window.__fig = performance.now(); window.__marks.push(`figure ${performance.now().toFixed(0)}`); }
  });
  document.addEventListener('DOMContentLoaded', () => mo.observe(document.body, { childList: true, subtree: true, characterData: true }));
});
const t0 = Date.now();
await page.goto(url);
await page.locator('.client-list .client-entry').first().waitFor({ timeout: 60000 });
await page.waitForFunction(() => window.__fig, null, { timeout: 60000 });
console.log(`node: entries seen ${Date.now() - t0} ms`);
const perf = await page.evaluate(() => ({ dcl: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd.toFixed(0), marks: window.__marks, res: performance.getEntriesByType('resource').filter(r => r.name.includes('/api/')).map(r => `${r.name.split('/').pop()} ${r.startTime.toFixed(0)}-${r.responseEnd.toFixed(0)}`) }));
console.log(JSON.stringify(perf));
await b.close();
