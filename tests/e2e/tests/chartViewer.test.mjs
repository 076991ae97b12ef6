// The chart viewer in Chromium against a real core: the Charts menu by keyboard, the
// panels each kind of view shows, focus and toggled extras, the second-person picker, the
// relocation dialog with the local geocoding stand-in, the time-map dialog, an Interpret
// action against a fake model service, and the PDF export.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { PLACES, startFakeGeocoder } from '../lib/fakeGeocoder.mjs';
import { answerText, startFakeModel } from '../lib/fakeModel.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { settled, until } from '../lib/wait.mjs';
import { chooseLanguage, expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';
import { ISTANBUL } from '../lib/picks.mjs';

const ADA = 'Ada Lovelace';
const BO = 'Bo Berg';

const MENU = [
  ['Draw Birth Chart', 'Draw Birth Chart'],
  ['Transit Chart', 'Current sky transit chart'],
  ['Solar Return', 'Yearly Solar Return chart'],
  ['Lunar Return', 'Next lunar return chart'],
  ['Progressed', 'Secondary progressed chart (day for a year)'],
  ['Solar Arc', 'Solar arc directions (≈1° per year)'],
  ['Synastry', 'Compare two charts (relationship)'],
  ['Composite', 'Composite (midpoint) chart with a second person'],
  ['TimeMap', 'Transit TimeMap'],
  ['Draconic', 'Draconic chart (zodiac re-zeroed on the North Node)'],
  ['Heliocentric', 'Heliocentric chart (planets seen from the Sun)'],
  ['Harmonic', 'Harmonic chart (Nth-harmonic of the natal chart)'],
  ['Relocation', 'Relocation chart'],
];

// The panels each view shows for Ada (born 1990-05-17 14:30 in Istanbul), in order.
const NATAL_PANELS = [
  'sect',
  'balance',
  'shape',
  'points',
  'declination',
  'zr',
  'fixedStars',
  'asteroids',
  'midpoints',
  'dignities',
  'patterns',
  'aspectGrid',
];
const PANELS = [
  ['Draw Birth Chart', ['synthesis', 'profection', ...NATAL_PANELS]],
  ['Transit Chart', ['synthesis', 'biwheel', 'profection', ...NATAL_PANELS]],
  ['Solar Return', ['synthesis', ...NATAL_PANELS]],
  // The next lunar return lies ahead: no releasing period holds yet for its instant.
  ['Lunar Return', ['synthesis', ...NATAL_PANELS.filter((k) => k !== 'zr')]],
  ['Progressed', ['synthesis', 'biwheel', 'profection', ...NATAL_PANELS]],
  ['Solar Arc', ['synthesis', 'biwheel', 'profection', ...NATAL_PANELS]],
  ['Draconic', ['synthesis', 'balance', 'shape', 'patterns', 'aspectGrid']],
  ['Heliocentric', ['synthesis', 'balance', 'shape', 'patterns', 'aspectGrid']],
  ['Harmonic', ['harmonic', 'synthesis', 'balance', 'shape', 'patterns', 'aspectGrid']],
  ['Synastry', ['synastry', 'dignities']],
  ['Composite', ['synthesis', 'sect', 'balance', 'shape', 'midpoints', 'dignities', 'patterns', 'aspectGrid']],
];

describe('chart viewer', () => {
  const suite = {};
  let geocoder;
  let model;
  const alerts = [];

  before(async () => {
    geocoder = await startFakeGeocoder();
    model = await startFakeModel();
    process.env.ORBISK_GEOCODING_URL = geocoder.url;
    process.env.ORBISK_GEMINI_URL = model.url;
    process.env.ORBISK_NO_KEYRING = '1';
    Object.assign(suite, await openSuite());
    await requireCommands(suite.server, ['addClient', 'chartDialog', 'exportChartReport', 'askModel', 'timeMap']);
    const added = await suite.server.call('addClient', {
      name: ADA,
      birth_date: '1990-05-17',
      birth_time: '14:30',
      birth_place: ISTANBUL.label,
      pick: ISTANBUL,
    });
    assert.ok(added.result?.client?.id, JSON.stringify(added));
    suite.page.on('dialog', (dialog) => {
      alerts.push(dialog.message());
      void dialog.accept();
    });
    await openWorkspace(suite.page, suite.server);
    await suite.page.locator('.client-entry', { hasText: ADA }).click();
  });
  after(async () => {
    await closeSuite(suite);
    await geocoder?.stop?.();
    await model?.stop();
    delete process.env.ORBISK_GEOCODING_URL;
    delete process.env.ORBISK_GEMINI_URL;
  });

  const page = () => suite.page;
  const chartsButton = () => page().locator('.client-card .charts-menu-button');
  const chartDialog = () => page().locator('.modal-backdrop[data-modal="chart"]');
  const shownPanels = () =>
    chartDialog()
      .locator('[data-panel]')
      .evaluateAll((els) => els.map((e) => e.getAttribute('data-panel')));

  async function choose(label) {
    if (!(await page().getByRole('menu').isVisible())) await chartsButton().click();
    await page().getByRole('menu').getByRole('menuitem', { name: label, exact: true }).click();
  }

  async function closeChart() {
    if (!(await chartDialog().count())) return;
    await chartDialog().locator('.modal-close').click();
    await chartDialog().waitFor({ state: 'detached' });
  }

  // Opens a view from the menu (the dialog covers the card, so an open one is closed
  // first) and waits until the dialog shows it.
  async function openView(label, titlePart) {
    await closeChart();
    await choose(label);
    if (label === 'Synastry' || label === 'Composite') {
      await page()
        .locator('.modal-backdrop[data-modal="secondPerson"]')
        .getByRole('button', { name: new RegExp(BO) })
        .click();
    }
    await chartDialog().locator('.modal-title', { hasText: titlePart }).waitFor();
    await chartDialog().locator('.chart-wheel svg[role="img"]').waitFor();
  }

  it('opens the menu by keyboard: thirteen items with tooltips, arrows, Escape back to the button', async () => {
    await chartsButton().focus();
    await page().keyboard.press('Enter');
    const menu = page().getByRole('menu');
    await menu.waitFor();
    assert.equal(await chartsButton().getAttribute('aria-expanded'), 'true');
    const items = menu.getByRole('menuitem');
    assert.deepEqual(
      await items.evaluateAll((els) => els.map((e) => e.lastElementChild.textContent)),
      MENU.map(([label]) => label),
    );
    assert.deepEqual(
      await items.evaluateAll((els) => els.map((e) => e.getAttribute('title'))),
      MENU.map(([, tip]) => tip),
    );
    assert.equal(await page().evaluate(() => document.activeElement?.lastElementChild?.textContent), MENU[0][0]);
    await page().keyboard.press('ArrowUp');
    assert.equal(await page().evaluate(() => document.activeElement?.lastElementChild?.textContent), 'Relocation');
    await page().keyboard.press('Home');
    await page().keyboard.press('ArrowDown');
    assert.equal(await page().evaluate(() => document.activeElement?.lastElementChild?.textContent), 'Transit Chart');
    await page().keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    assert.equal(await page().evaluate(() => document.activeElement?.classList.contains('charts-menu-button')), true);
    // Down opens it again; Enter on the first item draws the birth chart.
    await page().keyboard.press('ArrowDown');
    await menu.waitFor();
    await page().keyboard.press('Enter');
    await chartDialog()
      .locator('.modal-title', { hasText: `${ADA} · ` })
      .waitFor();
    assert.equal(await menu.count(), 0);
    await page().keyboard.press('Escape');
    await chartDialog().waitFor({ state: 'detached' });
    assert.equal(await page().evaluate(() => document.activeElement?.classList.contains('charts-menu-button')), true);
  });

  it('the picker with one client asks for a second, with two lists the other', async () => {
    await choose('Synastry');
    const picker = page().locator('.modal-backdrop[data-modal="secondPerson"]');
    await picker.locator('.modal-title', { hasText: 'Choose a second person · Synastry' }).waitFor();
    await picker.getByText('Add a second client to compare charts.').waitFor();
    assert.equal(await picker.locator('.second-person-first').textContent(), `${ADA} ✦ ?`);
    await picker.click({ position: { x: 5, y: 5 } }); // the backdrop
    await picker.waitFor({ state: 'detached' });

    const added = await suite.server.call('addClient', {
      name: BO,
      birth_date: '1985-11-02',
      birth_time: '23:10',
      birth_place: ISTANBUL.label,
      pick: ISTANBUL,
    });
    assert.ok(added.result?.client?.id, JSON.stringify(added));
    await choose('Composite');
    await picker.locator('.modal-title', { hasText: 'Choose a second person · Composite' }).waitFor();
    const choices = picker.locator('.second-person-choice');
    await choices.first().waitFor();
    assert.deepEqual(await choices.allTextContents(), [`${BO}Nov 2, 1985`]);
    await choices.first().click();
    await picker.waitFor({ state: 'detached' });
    await chartDialog().locator('.modal-title', { hasText: 'Composite' }).waitFor();
  });

  it('each kind of view shows the panels of its kind', async () => {
    for (const [label, expected] of PANELS) {
      await openView(label, label === 'Draw Birth Chart' ? 'Natal' : '');
      assert.deepEqual(await shownPanels(), expected, label);
    }
    // A synastry draws the partner outside and lists the aspects with their orbs.
    await openView('Synastry', BO);
    const synastry = chartDialog().locator('[data-panel="synastry"]');
    assert.match(await synastry.locator('h3').textContent(), new RegExp(`^Synastry aspects: ${ADA} × ${BO}$`));
    assert.ok((await synastry.locator('.chart-cell').count()) > 0);
    assert.ok((await chartDialog().locator('.cw-body[data-body^="transit:"]').count()) === 10);
  });

  it('focuses a body, an aspect line and a pattern; toggled extras are drawn and reset with the view', async () => {
    await openView('Draw Birth Chart', 'Natal');
    const dialog = chartDialog();
    await dialog.locator('.cw-body[data-body="natal:Sun"]').click();
    const element = dialog.locator('[data-panel="element"] button');
    assert.match(await element.textContent(), /^✨ Interpret · ☉\uFE0E [♈-♓]\uFE0E \d+°$/);
    // The element panel sits after the whole-chart synthesis and before the profection.
    assert.deepEqual((await shownPanels()).slice(0, 3), ['synthesis', 'element', 'profection']);

    await dialog.locator('.cw-asp').first().dispatchEvent('click');
    assert.match(await element.textContent(), /^✨ Interpret · .\uFE0E – .\uFE0E$/u);

    const pattern = dialog.locator('[data-panel="patterns"] .pattern-button').first();
    await pattern.click();
    assert.equal(await pattern.getAttribute('aria-pressed'), 'true');
    assert.equal(await dialog.locator('[data-panel="element"]').count(), 0);
    assert.ok((await dialog.locator('.cw-body.cw-dim').count()) > 0);
    await pattern.click();
    assert.equal(await dialog.locator('.cw-body.cw-dim').count(), 0);

    const fortune = dialog.locator('[data-panel="points"] .extra-toggle', { hasText: 'Part of Fortune' });
    await fortune.click();
    await dialog.locator('.cw-body[data-body="extra:fortune"]').waitFor();
    assert.equal(await fortune.getAttribute('aria-pressed'), 'true');
    assert.ok(
      (await dialog.locator('.cw-asp[data-a="extra:fortune"]').count()) > 0,
      'dashed lines to the natal planets',
    );
    await screenshot(page(), 'chart-viewer-fortune');

    await openView('Transit Chart', 'Transit');
    assert.equal(await dialog.locator('.cw-body[data-body^="extra:"]').count(), 0);
    assert.equal(await dialog.locator('[data-panel="points"] .extra-toggle[aria-pressed="true"]').count(), 0);
    assert.equal(
      await dialog.locator('[data-panel="biwheel"] button').textContent(),
      `✨ Interpret · ${(await dialog.locator('.modal-title').textContent()).split('·').pop().trim()}`,
    );
  });

  it('the harmonic controls step and jump; Escape and the backdrop close the dialog', async () => {
    await openView('Harmonic', 'Harmonic');
    const dialog = chartDialog();
    const n = () => dialog.locator('.harmonic-controls strong').textContent();
    assert.equal(await n(), '5');
    await dialog.getByRole('button', { name: 'Harmonic 6' }).click();
    await until(async () => (await n()) === '6');
    await dialog.getByRole('button', { name: 'H9' }).click();
    await until(async () => (await n()) === '9');
    assert.equal(await dialog.getByRole('button', { name: 'H9' }).getAttribute('aria-pressed'), 'true');
    await page().keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await openView('Draconic', 'Draconic');
    await dialog.click({ position: { x: 5, y: 5 } });
    await dialog.waitFor({ state: 'detached' });
  });

  it('relocates to a place from the geocoding stand-in', async () => {
    await closeChart();
    await choose('Relocation');
    const reloc = page().locator('.modal-backdrop[data-modal="relocation"]');
    await reloc.locator('.modal-title', { hasText: 'Relocation chart' }).waitFor();
    const draw = reloc.getByRole('button', { name: 'Draw relocated chart' });
    assert.equal(await draw.isDisabled(), true);
    await reloc.locator('input').fill('Lond');
    await reloc.getByRole('option', { name: /London.*United Kingdom/ }).click();
    await draw.click();
    await reloc.waitFor({ state: 'detached' });
    await chartDialog().locator('.modal-title', { hasText: ADA }).waitFor();
    assert.deepEqual(await shownPanels(), ['synthesis', ...NATAL_PANELS.filter((k) => k !== 'zr')]);
  });

  it('the time-map dialog switches its range', async () => {
    await closeChart();
    await choose('TimeMap');
    const dialog = page().locator('.modal-backdrop[data-modal="timeMap"]');
    await dialog.locator('.modal-title', { hasText: `${ADA} · Transit TimeMap` }).waitFor();
    await dialog.locator('svg[aria-label="Transit time-map"]').waitFor();
    await dialog.getByRole('button', { name: '1y' }).click();
    await dialog.locator('button[aria-pressed="true"]', { hasText: '1y' }).waitFor();
    await dialog.getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'detached' });
  });

  it('Interpret asks for a key first, then shows the panel answer under its panel only', async () => {
    await openView('Draw Birth Chart', 'Natal');
    const sect = chartDialog().locator('[data-panel="sect"]');
    alerts.length = 0;
    await sect.getByRole('button', { name: '✨ Interpret' }).click();
    await until(async () => alerts.length > 0);
    assert.deepEqual(alerts, ['Please enter your Google Gemini API key first under settings.']);
    assert.equal(model.requests.length, 0);

    assert.ok((await suite.server.call('setPreference', { key: 'orbisk-gemini-api-key', value: 'E2E-KEY' })).result);
    model.answer(answerText('  A day chart, led by the Sun.  '));
    const release = model.hold();
    await sect.getByRole('button', { name: '✨ Interpret' }).click();
    await sect.getByRole('button', { name: 'Interpreting…' }).waitFor();
    assert.equal(await sect.getByRole('button', { name: 'Interpreting…' }).isDisabled(), true);
    assert.equal(await chartDialog().locator('[data-panel="balance"] .chart-interpret-button').isDisabled(), false);
    release();
    await sect.locator('.chart-interpretation', { hasText: 'A day chart, led by the Sun.' }).waitFor();
    assert.equal(await chartDialog().locator('.chart-interpretation').count(), 1);
    const sent = model.requests.at(-1).body.contents[0].parts[0].text;
    assert.match(sent, /^CLIENT: Ada Lovelace\nCHART: Natal\nTECHNIQUE PANEL: Sect\n(Diurnal|Nocturnal) — /);

    // Closed while the whole-chart synthesis runs: its late answer is dropped quietly.
    const asked = model.requests.length;
    const late = model.hold();
    await chartDialog().getByRole('button', { name: '✨ Interpret Whole Chart' }).click();
    await chartDialog().getByRole('button', { name: 'Synthesizing…' }).waitFor();
    await until(async () => model.requests.length > asked);
    await closeChart();
    alerts.length = 0;
    const dropped = page().waitForResponse((response) => response.url().endsWith('/api/askModel'));
    late();
    await (await dropped).finished();
    await settled(page());
    assert.deepEqual(alerts, []);
    await expectNoPageErrors(suite.browser);
  });

  it("the dashboard's sign forecast builds a chart and keeps it after closing", async () => {
    await closeChart();
    await page().getByRole('button', { name: 'Return to Dashboard' }).click();
    await page().getByRole('button', { name: 'Monthly Sign Horoscopes →' }).click();
    const dialog = page().locator('.modal-backdrop[data-modal="signForecast"]');
    await dialog.locator('.modal-title', { hasText: 'Monthly Sign Forecast' }).waitFor();
    await dialog
      .getByText('A general sign forecast (whole-sign houses from the sign) — not a personal birth-chart reading.')
      .waitFor();
    await dialog.locator('select').nth(0).selectOption('4');
    await dialog.locator('select').nth(1).selectOption('8');
    await dialog.locator('input[type="number"]').fill('2026');
    await dialog.getByRole('button', { name: 'Create Chart' }).click();
    await dialog
      .locator('.chart-wheel svg title', { hasText: '♌\uFE0E Leo · August 2026' })
      .waitFor({ state: 'attached' });
    assert.equal(await dialog.locator('[data-panel="patterns"] .chart-interpret-button').count(), 0);
    await dialog.getByRole('button', { name: 'Close', exact: true }).click();
    await page().getByRole('button', { name: 'Monthly Sign Horoscopes →' }).click();
    await dialog.locator('.chart-wheel svg title', { hasText: 'Leo · August 2026' }).waitFor({ state: 'attached' });
    await dialog.getByRole('button', { name: 'Close', exact: true }).click();
    await page().locator('.client-entry', { hasText: ADA }).click();
  });

  it('exports a one-page PDF as a download', async () => {
    await openView('Draw Birth Chart', 'Natal');
    const dialog = chartDialog();
    const downloaded = page().waitForEvent('download');
    await dialog.getByRole('button', { name: 'Export PDF' }).click();
    const download = await downloaded;
    assert.match(download.suggestedFilename(), /\.pdf$/);
    const chunks = [];
    for await (const chunk of await download.createReadStream()) chunks.push(chunk);
    const bytes = Buffer.concat(chunks);
    assert.equal(bytes.subarray(0, 4).toString('latin1'), '%PDF');
    assert.equal(bytes.toString('latin1').match(/\/Type\s*\/Page[^s]/g)?.length, 1, 'one page');
    await dialog.getByRole('button', { name: 'Export PDF' }).waitFor();
    await expectNoPageErrors(suite.browser);
  });

  it('Escape first clears a focused aspect line or pattern, then closes; Enlarge widens the wheel', async () => {
    await openView('Draw Birth Chart', 'Natal');
    const dialog = chartDialog();
    const dimmed = () => dialog.locator('.cw-dim').count();
    await dialog.locator('.cw-asp').first().dispatchEvent('click');
    assert.ok((await dimmed()) > 0);
    await page().keyboard.press('Escape');
    await until(async () => (await dimmed()) === 0);
    assert.equal(await dimmed(), 0, 'the first Escape clears the focused line');
    assert.equal(await dialog.count(), 1, 'and leaves the dialog open');
    assert.match(await dialog.locator('.chart-wheel-caption').textContent(), /^Tip: tap a planet/);

    // A pattern focused from its button, the keyboard focus on that button.
    const pattern = dialog.locator('[data-panel="patterns"] .pattern-button').first();
    await pattern.click();
    assert.equal(await pattern.getAttribute('aria-pressed'), 'true');
    await page().keyboard.press('Escape');
    await until(async () => (await pattern.getAttribute('aria-pressed')) !== 'true');
    assert.equal(await dimmed(), 0);
    assert.equal(await dialog.count(), 1);

    // Enlarged, the wheel is the smaller of 90% of the width and 86% of the height: 688 px at 1280×800.
    const wheelWidth = async () => (await dialog.locator('.chart-wheel').boundingBox()).width;
    assert.ok((await wheelWidth()) <= 640);
    await dialog.getByRole('button', { name: 'Enlarge' }).click();
    await until(async () => Math.abs((await wheelWidth()) - 688) < 1);
    assert.ok(Math.abs((await wheelWidth()) - 688) < 1, `enlarged wheel ${await wheelWidth()} px`);
    await screenshot(page(), 'chart-viewer-enlarged-wheel');
    await page().keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
  });

  it("a synastry looks up the partner's birth place too before it draws", async () => {
    await closeChart();
    // Added while the geocoding stand-in did not know the place: stored without coordinates.
    const added = await suite.server.call('addClient', {
      name: 'Cy Quito',
      birth_date: '1979-03-03',
      birth_time: '06:00',
      birth_place: 'Quito',
    });
    const id = added.result.client.id;
    assert.ok(added.result.client.latitude == null, JSON.stringify(added));
    PLACES.push({
      name: 'Quito',
      country: 'Ecuador',
      country_code: 'EC',
      latitude: -0.22985,
      longitude: -78.52495,
      timezone: 'America/Guayaquil',
    });
    try {
      for (const mode of ['Synastry', 'Composite']) {
        alerts.length = 0;
        await choose(mode);
        await page()
          .locator('.modal-backdrop[data-modal="secondPerson"]')
          .getByRole('button', { name: /Cy Quito/ })
          .click();
        await chartDialog().locator('.modal-title', { hasText: 'Cy Quito' }).waitFor();
        assert.deepEqual(alerts, [], mode);
        await closeChart();
      }
      const stored = (await suite.server.call('clientRecord', { id })).result.client;
      assert.equal(stored.timezone, 'America/Guayaquil');
      assert.ok(Math.abs(stored.latitude + 0.23) < 0.01, JSON.stringify(stored));
    } finally {
      PLACES.pop();
    }
  });

  // Kept for a person to look at: the natal dialog, shrunk and enlarged, at two window sizes
  // in four languages, scrolled to the wheel and to the panels.
  it('screenshots of the natal dialog', async () => {
    for (const [code, menuLabel] of [
      ['en', 'English 🇺🇸'],
      ['de', 'Deutsch 🇩🇪'],
      ['ja', '日本語 🇯🇵'],
      ['hi', 'हिन्दी 🇮🇳'],
    ]) {
      await closeChart();
      if (code !== 'en') await chooseLanguage(page(), menuLabel, code);
      for (const [width, height] of [
        [1280, 800],
        [800, 600],
      ]) {
        await page().setViewportSize({ width, height });
        await chartsButton().click();
        await page().getByRole('menu').getByRole('menuitem').first().click();
        await chartDialog().locator('.chart-wheel svg[role="img"]').waitFor();
        const panel = chartDialog().locator('.modal-panel');
        for (const enlarged of [false, true]) {
          if (enlarged) await chartDialog().locator('.modal-header .icon-button').click();
          const name = `chart-viewer-${code}-${width}x${height}${enlarged ? '-enlarged' : ''}`;
          await screenshot(page(), `${name}-top`);
          // Panels off screen are laid out when scrolled to: two frames after a jump.
          const settle = () =>
            page().evaluate(
              () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
            );
          await panel.evaluate((el) => {
            el.scrollTop = el.scrollHeight * 0.45;
          });
          await settle();
          await screenshot(page(), `${name}-panels`);
          await panel.evaluate((el) => {
            el.scrollTop = el.scrollHeight;
          });
          await settle();
          await screenshot(page(), `${name}-end`);
          // Nothing is wider than the dialog: no sideways scrolling.
          assert.ok(await panel.evaluate((el) => el.scrollWidth <= el.clientWidth + 1), name);
          await panel.evaluate((el) => {
            el.scrollTop = 0;
          });
        }
        await closeChart();
      }
    }
    await page().setViewportSize({ width: 1280, height: 800 });
    await chooseLanguage(page(), 'English 🇺🇸', 'en');
  });
});
