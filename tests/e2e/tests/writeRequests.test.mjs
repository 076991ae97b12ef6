// What one write costs the page in requests, counted in Chromium: adding a client and
// logging a session each send the write, whose answer carries the views the change
// touched, and at most one view question more (the outreach panel, whose list follows a
// new client only once the core's rescan behind the write has ended).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startFakeGeocoder } from '../lib/fakeGeocoder.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { settled } from '../lib/wait.mjs';
import { expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';

describe('the requests of a write', () => {
  let suite, geocoder;
  const asked = []; // the commands the page sent, in order
  before(async () => {
    geocoder = await startFakeGeocoder();
    process.env.ORBISK_GEOCODING_URL = geocoder.url; // read by the server this file starts
    suite = await openSuite();
    suite.page.on('request', (request) => {
      const match = new URL(request.url()).pathname.match(/^\/api\/(.+)$/);
      if (match) asked.push(match[1]);
    });
    // Every dashboard view answered before anything is counted.
    const panelShown = suite.page.waitForResponse((response) => response.url().endsWith('/api/outreachPanel'));
    await openWorkspace(suite.page, suite.server);
    await panelShown;
  });
  after(async () => {
    await closeSuite(suite);
    await geocoder?.stop();
  });

  const page = () => suite.page;
  const answered = (name) => page().waitForResponse((response) => response.url().endsWith(`/api/${name}`));

  it('adding a client: the write and the outreach panel', async () => {
    // The dashboard as it opens, every view answered.
    const figure = page().locator('.stat-card .stat-figure').first();
    await figure.filter({ hasText: /^0$/ }).waitFor();
    await page().getByRole('button', { name: 'New Client Card' }).click();
    const modal = page().getByRole('dialog');
    await modal.getByPlaceholder('e.g. Jane Smith').fill('Counted Client');
    await modal.getByLabel('Birth Date *').fill('1990-03-04');
    await modal.getByLabel('Birth Time (00:00) *').fill('10:30');
    await modal.getByPlaceholder('Start typing a city…').fill('Lo');
    await modal.getByRole('option', { name: /London, England, United Kingdom/ }).click();
    await modal.getByText('London, England, United Kingdom · 51.51, -0.13 · Europe/London').waitFor();

    const from = asked.length;
    const panel = answered('outreachPanel');
    await modal.getByRole('button', { name: 'Save Client' }).click();
    await page().locator('.client-entry', { hasText: 'Counted Client' }).waitFor();
    await figure.filter({ hasText: /^1$/ }).waitFor();
    await panel;
    await settled(page());
    assert.deepEqual(asked.slice(from), ['addClient', 'outreachPanel']);
    await expectNoPageErrors(suite.browser);
  });

  it('logging a session: the write alone', async () => {
    await page().locator('.client-entry', { hasText: 'Counted Client' }).click();
    await page().locator('.client-card h2', { hasText: 'Counted Client' }).waitFor();
    await page().locator('.session-history').waitFor();
    await settled(page());
    const form = page().locator('form.session-form');
    await form.locator('input[name="topic"]').fill('Counted session');
    await form.locator('input[name="fee"]').fill('120');

    const from = asked.length;
    await form.getByRole('button', { name: 'Add Session to Journal' }).click();
    await page().locator('.session-entry', { hasText: 'Counted session' }).waitFor();
    await settled(page());
    assert.deepEqual(asked.slice(from), ['logSession']);
    await expectNoPageErrors(suite.browser);
  });
});
