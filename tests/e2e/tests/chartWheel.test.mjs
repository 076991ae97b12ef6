// The natal wheel on the client card, drawn by the core and focused in the page: a click
// on a planet dims everything else, a second click or Escape clears; the time-map below
// it switches ranges.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';

const NEEDED = ['addClient', 'chartWheel', 'timeMap'];

describe('chart wheel on the client card', () => {
  const suite = {};
  before(async () => {
    Object.assign(suite, await openSuite());
    await requireCommands(suite.server, NEEDED);
    const reply = await suite.server.call('addClient', {
      name: 'Wheel Wendy',
      birth_date: '1990-05-17',
      birth_time: '14:30',
      birth_place: 'Istanbul, Turkey',
      pick: {
        label: 'Istanbul, Turkey',
        latitude: 41.01,
        longitude: 28.97,
        timezone: 'Europe/Istanbul',
        country: 'Turkey',
      },
    });
    assert.ok(reply.result?.client?.id, JSON.stringify(reply));
  });
  after(() => closeSuite(suite));

  const dimmed = (page) => page.locator('.client-card .chart-preview .cw-body.cw-dim').count();

  it('renders, and focus follows clicks and Escape', async () => {
    const { page, server, browser } = suite;
    await openWorkspace(page, server);
    await page.locator('.client-entry', { hasText: 'Wheel Wendy' }).click();
    const wheel = page.locator('.client-card .chart-preview .chart-wheel');
    await wheel.locator('svg[role="img"]').waitFor();
    assert.equal(await wheel.locator('.cw-body').count(), 10);
    assert.equal(await wheel.locator('svg title').first().textContent(), 'Wheel Wendy · Natal');
    assert.equal(await wheel.locator('table caption').textContent(), 'Wheel Wendy · Natal');
    assert.equal(await dimmed(page), 0);
    const hint = 'Tip: tap a planet or an aspect line to focus it. Tap empty space to reset.';
    assert.equal(await wheel.locator('figcaption').textContent(), hint);

    const sun = wheel.locator('.cw-body[data-body="natal:Sun"]');
    await sun.click();
    assert.equal(await dimmed(page), 9);
    assert.equal(await sun.getAttribute('class'), 'cw-body');
    // Aspect lines not touching the Sun are dimmed, the Sun's are not.
    const sunLines = wheel.locator('.cw-asp[data-a="natal:Sun"], .cw-asp[data-b="natal:Sun"]');
    assert.equal(
      await wheel.locator('.cw-asp[data-a="natal:Sun"].cw-dim, .cw-asp[data-b="natal:Sun"].cw-dim').count(),
      0,
    );
    assert.equal(await wheel.locator('.cw-asp:not(.cw-dim)').count(), await sunLines.count());
    assert.equal(
      await wheel.locator('figcaption').textContent(),
      'Tip: tap a planet or an aspect line to focus it · Esc / tap empty space to reset.',
    );
    await screenshot(page, 'chart-wheel-focused');

    await sun.click();
    assert.equal(await dimmed(page), 0);

    await wheel.locator('.cw-body[data-body="natal:Moon"]').click();
    assert.equal(await dimmed(page), 9);
    await page.keyboard.press('Escape');
    assert.equal(await dimmed(page), 0);

    // The keyboard: Enter on a focused planet focuses it.
    await wheel.locator('.cw-body[data-body="natal:Mars"]').focus();
    await page.keyboard.press('Enter');
    assert.equal(await dimmed(page), 9);
    assert.equal(await wheel.locator('.cw-body[data-body="natal:Mars"].cw-dim').count(), 0);
    await page.keyboard.press('Escape');
    assert.equal(await dimmed(page), 0);
    await expectNoPageErrors(browser);
  });

  it('the time-map draws 3 years first and switches to 1 year', async () => {
    const { page, browser } = suite;
    const preview = page.locator('.client-card .chart-preview');
    await preview.getByRole('button', { name: 'TimeMap' }).click();
    const map = preview.locator('.time-map');
    await map.locator('svg[aria-label="Transit time-map"]').waitFor();
    assert.equal(await map.getByRole('button', { name: '3y' }).getAttribute('aria-pressed'), 'true');
    assert.equal((await map.locator('polyline').count()) >= 6, true);
    const years = async () => (await map.locator('svg text').allTextContents()).filter((s) => /^\d{4}$/.test(s)).length;
    const threeYears = await years();
    await map.getByRole('button', { name: '1y' }).click();
    await map.locator('button[aria-pressed="true"]', { hasText: '1y' }).waitFor();
    await page.waitForFunction(() => document.querySelectorAll('.time-map svg text').length > 0);
    await page.waitForFunction(
      (n) =>
        [...document.querySelectorAll('.time-map svg text')].filter((t) => /^\d{4}$/.test(t.textContent)).length < n,
      threeYears,
    );
    assert.ok((await years()) <= 1);
    // As written (innerText shows what the styles make of it), over a grid of two or three columns.
    assert.equal(await map.locator('h4').evaluate((h) => h.innerText), 'Exact transits in range');
    const list = map.locator('.time-map-hit-list');
    if ((await list.count()) > 0) {
      const columns = await list.evaluate((l) => getComputedStyle(l).gridTemplateColumns.split(' ').length);
      assert.ok(columns >= 2 && columns <= 3, `${columns} columns`);
    }
    await screenshot(page, 'chart-time-map');
    await expectNoPageErrors(browser);
  });
});
