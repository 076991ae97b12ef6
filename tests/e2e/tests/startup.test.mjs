// The page as `orbisk serve` delivers it: identity, embedded files, token handling and
// the empty workspace of a fresh data folder.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { openWorkspace } from '../lib/workspace.mjs';

describe('start-up in the browser', () => {
  let home, server, browser, page;
  before(async () => ({ home, server, browser, page } = await openSuite()));
  after(() => closeSuite({ home, server, browser }));

  it('serves the page with its title, description, language and icon', async () => {
    await page.goto(server.url);
    assert.equal(await page.title(), "Orbisk — Astrologer's Client Journal & CRM");
    assert.equal(await page.getAttribute('html', 'lang'), 'en');
    assert.equal(
      await page.getAttribute('meta[name="description"]', 'content'),
      'Privacy-first, local-first client database and session notes diary for professional astrologers.',
    );
    assert.equal(await page.getAttribute('link[rel="icon"]', 'href'), '/icon.png');
    for (const path of ['/icon.png', '/logo.png', '/i18n/en.json']) {
      const response = await fetch(server.origin + path);
      assert.equal(response.status, 200, path);
    }
    const icon = Buffer.from(await (await fetch(`${server.origin}/icon.png`)).arrayBuffer());
    assert.equal(icon.readUInt32BE(16), 180, 'icon width');
    assert.equal(icon.readUInt32BE(20), 180, 'icon height');
  });

  it('keeps the token for its calls but takes it out of the address bar', async () => {
    await openWorkspace(page, server);
    assert.ok(!page.url().includes('token='), page.url());
    assert.equal(await page.evaluate(() => sessionStorage.getItem('orbisk-token')), server.token);
  });

  it('loads its fonts from the embedded files only', async () => {
    await openWorkspace(page, server);
    await page.evaluate(() => document.fonts.ready);
    const loaded = await page.evaluate(async () => {
      await Promise.all([
        document.fonts.load('16px Inter'),
        document.fonts.load('700 16px "Playfair Display"'),
        document.fonts.load('16px "Noto Sans Symbols"', '☉♈'),
      ]);
      return ['16px Inter', '700 16px "Playfair Display"', '16px "Noto Sans Symbols"'].map((font) =>
        document.fonts.check(font, font.includes('Symbols') ? '☉♈' : 'a'),
      );
    });
    assert.deepEqual(loaded, [true, true, true]);
    const fontUrls = await page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .map((entry) => entry.name)
        .filter((name) => name.endsWith('.woff2')),
    );
    assert.ok(fontUrls.length > 0);
    for (const url of fontUrls) assert.ok(url.startsWith(server.origin), url);
  });

  it('shows the empty workspace of a fresh data folder', async () => {
    await openWorkspace(page, server);
    const sidebar = page.locator('.sidebar');
    await sidebar.getByText('No clients found.').waitFor();
    await sidebar.getByRole('button', { name: 'Load Demo Data' }).waitFor();
    for (const label of ['All (0)', 'Active (0)', 'Passive (0)']) {
      await sidebar.getByRole('button', { name: label, exact: true }).waitFor();
    }
    const figures = await page.locator('.stat-figure').allTextContents();
    assert.deepEqual(figures, ['0', '0', '$0']);
    // Typing a search hides the demo-data offer.
    await sidebar.getByPlaceholder('Search clients (name, birthplace)...').fill('zz');
    assert.equal(await sidebar.getByRole('button', { name: 'Load Demo Data' }).count(), 0);
    await sidebar.getByPlaceholder('Search clients (name, birthplace)...').fill('');
    await screenshot(page, 'dashboard-1280x800');
  });
});
