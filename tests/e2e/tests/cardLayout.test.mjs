// The client card and the modals at a laptop's 1280 × 800, as a user meets them: the card's
// blocks in their order with the history in view, the sidebar list with room for more than
// two entries, the natal wheel of a client whose place was never looked up, modal widths and
// subtitles, the keyboard path from the list to the session form, and the settings' tax rate.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { startFakeGeocoder } from '../lib/fakeGeocoder.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { chooseLanguage, expectNoPageErrors, openSettings, openWorkspace } from '../lib/workspace.mjs';
import { ISTANBUL } from '../lib/picks.mjs';

// The top and bottom of an element on the page, in pixels.
const box = (locator) =>
  locator.evaluate((e) => ({ top: e.getBoundingClientRect().top, bottom: e.getBoundingClientRect().bottom }));
const widthOf = (locator) => locator.evaluate((e) => Math.round(e.getBoundingClientRect().width));

describe('client card and modals at 1280 × 800', () => {
  const suite = {};
  let geocoder;

  before(async () => {
    geocoder = await startFakeGeocoder();
    process.env.ORBISK_GEOCODING_URL = geocoder.url;
    Object.assign(suite, await openSuite());
    await requireCommands(suite.server, ['addClient', 'logSession', 'chartWheel', 'ensureClientCoordinates']);
    const ada = await suite.server.call('addClient', {
      name: 'Ada Wheel',
      birth_date: '1990-05-17',
      birth_time: '14:30',
      birth_place: ISTANBUL.label,
      pick: ISTANBUL,
    });
    assert.ok(ada.result?.client?.id, JSON.stringify(ada));
    suite.adaId = ada.result.client.id;
    for (const [date, topic] of [
      ['2026-03-02', 'First reading'],
      ['2026-04-06', 'Saturn return'],
    ]) {
      const logged = await suite.server.call('logSession', {
        clientId: suite.adaId,
        session_date: date,
        topic,
        notes: 'Notes',
        next_session_focus: '',
        fee: '100',
        currency: '$',
        language: 'en',
      });
      assert.ok(!logged.error, JSON.stringify(logged));
    }
    for (const name of ['Cem Third', 'Dora Fourth', 'Eda Fifth', 'Fay Sixth']) {
      const added = await suite.server.call('addClient', {
        name,
        birth_date: '1985-01-02',
        birth_time: '08:00',
        birth_place: ISTANBUL.label,
        pick: ISTANBUL,
      });
      assert.ok(added.result?.client?.id, JSON.stringify(added));
    }
    // A place typed without a pick whose lookup did not answer in time: no coordinates stored.
    const release = geocoder.hold('London');
    const bea = await suite.server.call('addClient', {
      name: 'Bea Lookup',
      birth_date: '1985-01-02',
      birth_time: '08:00',
      birth_place: 'London',
    });
    release();
    assert.equal(bea.result?.client?.latitude ?? null, null, JSON.stringify(bea));
    suite.page.on('dialog', (dialog) => void dialog.accept());
    await openWorkspace(suite.page, suite.server);
  });
  after(async () => {
    await closeSuite(suite);
    await geocoder?.stop?.();
    delete process.env.ORBISK_GEOCODING_URL;
  });

  it('the card keeps packages and history first, with the history in view, and the list has room', async () => {
    const { page, browser } = suite;
    await page.locator('.client-entry', { hasText: 'Ada Wheel' }).click();
    const card = page.locator('.client-card');
    await card.locator('.chart-preview svg[role="img"]').waitFor();
    const packages = await box(card.locator('.packages-block'));
    const history = await box(card.locator('.session-history h3'));
    const preview = await box(card.locator('.chart-preview'));
    assert.ok(packages.top < history.top && history.top < preview.top, 'packages, history, then the chart');
    assert.ok(history.bottom < 800, `the history's heading is in view (${history.bottom})`);
    // The page itself does not scroll; the main area does.
    assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), 0);

    // Six clients of about 60 px each: the list shows most of them, not two.
    const list = await box(page.locator('.client-list'));
    assert.ok(list.bottom - list.top >= 280, `the client list is ${list.bottom - list.top} px high`);
    await screenshot(page, 'card-layout-en');
    await expectNoPageErrors(browser);
  });

  it('a client whose place was never looked up gets a wheel: the card looks the place up', async () => {
    const { page, server } = suite;
    const stored = async () =>
      (await server.call('loadWorkspaceData')).result.clients.find((c) => c.name === 'Bea Lookup');
    const unresolved = (await stored()).latitude === null;
    const asked = geocoder.queries.length;
    await page.locator('.client-entry', { hasText: 'Bea Lookup' }).click();
    const preview = page.locator('.client-card .chart-preview');
    await preview.locator('svg[role="img"]').waitFor();
    // Unless a background refresh found the place first, the card asked for it.
    if (unresolved) assert.ok(geocoder.queries.slice(asked).some((q) => q.name === 'London'));
    assert.notEqual((await stored()).latitude, null);
    assert.equal(await preview.getByRole('button', { name: 'Draw Birth Chart' }).isEnabled(), true);
  });

  it('sidebar entries are named by the client, and one Tab from an entry leads to the session form', async () => {
    const { page } = suite;
    await page.locator('.client-entry', { hasText: 'Ada Wheel' }).click();
    await page.locator('.client-card .session-form').waitFor();
    const entry = page.getByRole('button', { name: 'Ada Wheel', exact: true });
    assert.equal(await entry.count(), 1, 'the entry is named by the name alone');
    await entry.focus();
    // Past the rest of the list (entries move with the arrow keys) to the skip link.
    for (let i = 0; i < 6; i += 1) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement?.classList.contains('skip-link'))) break;
    }
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Skip to the session form');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('name')), 'topic');

    // After a save the focus is back on the topic, ready for the next note.
    await page.keyboard.type('Keyboard session');
    await page.locator('.session-form textarea').first().fill('Typed from the keyboard.');
    await page.locator('.session-form button[type="submit"]').click();
    await page.locator('.session-history', { hasText: 'Keyboard session' }).waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('name') === 'topic');
    assert.equal(await page.locator('.session-form input[name="topic"]').inputValue(), '');
  });

  it('modals take the widths of the modal table, with subtitles under their titles', async () => {
    const { page } = suite;
    const open = {
      dashboard: async () => {
        if (await page.locator('.client-card').count())
          await page.getByRole('button', { name: 'Return to Dashboard' }).click();
      },
      card: async () => {
        await page.locator('.client-entry', { hasText: 'Ada Wheel' }).click();
        await page.locator('.client-card').waitFor();
      },
      chartsItem: async (label) => {
        await open.card();
        await page.locator('.client-card .charts-menu-button').click();
        await page.getByRole('menuitem', { name: label }).click();
      },
    };
    const cases = [
      [
        'revenue',
        768,
        () => open.dashboard().then(() => page.locator('.stat-card', { hasText: 'Annual Revenue' }).click()),
      ],
      [
        'explorer',
        1152,
        () => open.dashboard().then(() => page.locator('.stat-card', { hasText: 'Registered Clients' }).click()),
      ],
      ['referrals', 576, () => open.dashboard().then(() => page.getByRole('button', { name: /^Referrals/ }).click())],
      ['relocation', 448, () => open.chartsItem('Relocation')],
      ['secondPerson', 384, () => open.chartsItem('Synastry')],
      ['sellPackage', 448, () => open.card().then(() => page.getByRole('button', { name: /Sell Package/ }).click())],
      ['dailySessions', 448, () => page.locator('.calendar-day').first().click()],
    ];
    for (const [id, width, opening] of cases) {
      await opening();
      const modal = page.locator(`.modal-backdrop[data-modal="${id}"]`);
      const panel = modal.locator('.modal-panel');
      await panel.waitFor();
      assert.equal(await widthOf(panel), width, id);
      const subtitle = modal.locator('.modal-subtitle');
      if (await subtitle.count()) {
        const title = await box(modal.locator('.modal-title'));
        assert.ok((await box(subtitle)).top >= title.bottom - 1, `${id}: the subtitle is under the title`);
      }
      if (id === 'dailySessions') {
        await modal.getByRole('button', { name: 'Enlarge' }).click();
        assert.equal(await widthOf(panel), 768, 'the daily modal enlarges to 768 px');
      }
      await modal.getByRole('button', { name: id === 'relocation' ? 'Cancel' : 'Close', exact: true }).click();
      await modal.waitFor({ state: 'detached' });
    }
  });

  it("date fields are written in the UI language's order", async () => {
    const { page } = suite;
    await page.locator('.client-entry', { hasText: 'Ada Wheel' }).click();
    const field = page.locator('.session-form input[name="session_date"]');
    const cases = [
      ['Русский 🇷🇺', 'ru', 'DD.MM.YYYY', '05.03.2026'],
      ['हिन्दी 🇮🇳', 'hi', 'DD/MM/YYYY', '05/03/2026'],
      ['日本語 🇯🇵', 'ja', 'YYYY/MM/DD', '2026/03/05'],
      ['English 🇺🇸', 'en', 'MM/DD/YYYY', '03/05/2026'],
    ];
    for (const [menuLabel, code, placeholder, shown] of cases) {
      await chooseLanguage(page, menuLabel, code);
      assert.equal(await field.getAttribute('placeholder'), placeholder, code);
      await field.fill('2026-03-05'); // the year-month-day form is read in every language
      await field.blur();
      assert.equal(await field.inputValue(), shown, code);
      await field.fill(shown);
      assert.equal(await field.getAttribute('aria-invalid'), null, code);
    }
    await field.fill('31/02/2026');
    assert.equal(await field.getAttribute('aria-invalid'), 'true', 'no 31 February');
  });

  it('a tax rate can be emptied and retyped, and its remove button says what it does', async () => {
    const { page, browser } = suite;
    const panel = await openSettings(page);
    await panel.getByText('Invoices & Tax').click();
    await panel.getByRole('button', { name: /Add tax rate/i }).click();
    const rate = panel.locator('input.tax-rate').first();
    await rate.fill('');
    assert.equal(await rate.inputValue(), '');
    await rate.pressSequentially('5');
    assert.equal(await rate.inputValue(), '5');
    assert.equal(await panel.getByRole('button', { name: 'Remove tax rate' }).count(), 1);
    await expectNoPageErrors(browser);
  });
});
