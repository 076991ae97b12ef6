// A birth time the clocks skipped or repeated, in the client form: the notice names both
// instants with their UTC offsets, the pick is saved with the client, the card says which
// offset is used and the client's chart is drawn for the picked instant.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startFakeGeocoder } from '../lib/fakeGeocoder.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { openWorkspace } from '../lib/workspace.mjs';

describe('birth times at a clock change', () => {
  let home, server, browser, page, geocoder;
  before(async () => {
    geocoder = await startFakeGeocoder();
    process.env.ORBISK_GEOCODING_URL = geocoder.url; // read by the server this file starts
    ({ home, server, browser, page } = await openSuite());
    await requireCommands(server, ['addClient', 'updateClient', 'readBirthTime', 'chartView']);
  });
  after(async () => {
    await closeSuite({ home, server, browser });
    await geocoder?.stop();
  });

  const stored = async (name) =>
    (await server.call('loadWorkspaceData')).result.clients.find((client) => client.name === name);
  const natalUtc = async (id) =>
    (await server.call('chartView', { kind: 'natal', clientId: id })).result.chart.birthUtc;

  it('names the skipped hour, keeps the pick and charts with it; a repeated hour likewise', async () => {
    await openWorkspace(page, server);
    await page.locator('.sidebar').getByRole('button', { name: 'New Client Card' }).click();
    const modal = page.getByRole('dialog');
    await modal.getByPlaceholder('e.g. Jane Smith').fill('Clara Uhr');
    await modal.getByLabel('Birth Date *').fill('2021-03-28');
    await modal.getByLabel('Birth Time (00:00) *').fill('02:30');
    await modal.getByPlaceholder('Start typing a city…').fill('Berlin');
    await modal.getByRole('option', { name: /Berlin, Land Berlin, Germany/ }).click();

    // The notice, with both instants; the zone's rule is marked.
    const notice = modal.locator('.birth-time-notice');
    await notice
      .getByText('The clocks skipped this time on this date: 02:30 never showed on the local clock.', { exact: false })
      .waitFor();
    const choices = notice.getByRole('radio');
    assert.equal(await choices.count(), 2);
    assert.deepEqual(await notice.locator('.birth-time-choice').allTextContents(), [
      'UTC+02:00 · 00:30 UTC',
      'UTC+01:00 · 01:30 UTC · used unless you pick',
    ]);
    await notice.getByRole('radio', { name: /UTC\+02:00/ }).check();
    await modal.getByRole('button', { name: 'Save Client' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    const clara = await stored('Clara Uhr');
    assert.equal(clara.birth_utc_offset, 7200);
    assert.equal(await natalUtc(clara.id), '2021-03-28T00:30:00.000Z');
    await page.locator('.sidebar .client-entry', { hasText: 'Clara Uhr' }).click();
    const card = page.locator('.client-card');
    await card.getByText('(UTC+02:00, picked at a clock change)').waitFor();

    // The edit form shows the pick; a new date asks again, here for the repeated hour.
    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    const edit = page.getByRole('dialog');
    await edit.getByRole('radio', { name: /UTC\+02:00/ }).waitFor();
    assert.equal(await edit.getByRole('radio', { name: /UTC\+02:00/ }).isChecked(), true);
    await edit.getByLabel('Birth Date *').fill('2021-10-31');
    await edit.getByText('This time showed twice on this date, as the clocks went back.', { exact: false }).waitFor();
    assert.equal(await edit.getByRole('radio', { name: /UTC\+02:00/ }).isChecked(), false);
    // Saved without a pick: the zone's rule (the second 02:30) is used, and the card says so.
    await edit.getByRole('button', { name: 'Save Changes' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    assert.equal((await stored('Clara Uhr')).birth_utc_offset, null);
    assert.equal(await natalUtc(clara.id), '2021-10-31T01:30:00.000Z');
    await card.getByText('(UTC+01:00 at a clock change — edit the card to pick)').waitFor();

    // The first 02:30, picked.
    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    await page
      .getByRole('dialog')
      .getByRole('radio', { name: /UTC\+02:00/ })
      .check();
    await page.getByRole('dialog').getByRole('button', { name: 'Save Changes' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    assert.equal(await natalUtc(clara.id), '2021-10-31T00:30:00.000Z');

    // An ordinary time drops the pick.
    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    await page.getByRole('dialog').getByLabel('Birth Time (00:00) *').fill('14:30');
    await page.getByRole('dialog').locator('.birth-time-notice').waitFor({ state: 'detached' });
    await page.getByRole('dialog').getByRole('button', { name: 'Save Changes' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    assert.equal((await stored('Clara Uhr')).birth_utc_offset, null);
    assert.equal(await natalUtc(clara.id), '2021-10-31T13:30:00.000Z');
  });
});
