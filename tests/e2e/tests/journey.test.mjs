// The client journey window on the demo data: the demo client's sessions, its outreach
// transits and its solar returns drawn where their dates fall, the lists split at now,
// the window at 800 × 600, its closing paths, and the story asked of a fake model.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { startFakeGeocoder } from '../lib/fakeGeocoder.mjs';
import { answerText, startFakeModel } from '../lib/fakeModel.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { until } from '../lib/wait.mjs';
import { expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';

const NAME = 'Linnea Holloway';
const DAY = 86_400_000;
const KEY = 'E2E-JOURNEY-KEY';

describe('client journey', () => {
  const suite = {};
  let geocoder, model, transits;
  const alerts = [];

  before(async () => {
    geocoder = await startFakeGeocoder();
    model = await startFakeModel();
    process.env.ORBISK_GEOCODING_URL = geocoder.url;
    process.env.ORBISK_GEMINI_URL = model.url;
    process.env.ORBISK_NO_KEYRING = '1';
    Object.assign(suite, await openSuite());
    const { server } = suite;
    await requireCommands(server, [
      'buildJourney',
      'askModel',
      'loadSampleData',
      'resolveClientLocations',
      'refreshAlerts',
    ]);
    assert.ok((await server.call('loadSampleData', { language: 'en' })).result);
    // London is known to the fake geocoder: the demo client gets coordinates, then transits.
    await server.call('resolveClientLocations', {});
    const refreshed = await server.call('refreshAlerts', {});
    const clients = (await server.call('loadWorkspaceData', {})).result.clients;
    const linnea = clients.find((c) => c.name === NAME);
    transits = refreshed.result.transitAlerts.filter((a) => a.client_id === linnea.id);
    // A booked session in the future, below the axis among the upcoming events.
    const booked = await server.call('logSession', {
      clientId: linnea.id,
      session_date: '2099-02-01',
      topic: 'Booked ahead',
      notes: '',
      fee: '90',
    });
    assert.ok(booked.result, JSON.stringify(booked));
    await server.call('addClient', {
      name: 'Nowhere Client',
      birth_date: '1990-01-01',
      birth_time: '12:00',
      birth_place: 'Atlantis',
    });
    suite.page.on('dialog', (dialog) => {
      alerts.push(dialog.message());
      void dialog.accept();
    });
    await openWorkspace(suite.page, suite.server);
  });
  after(async () => {
    await closeSuite(suite);
    await geocoder?.stop();
    await model?.stop();
    delete process.env.ORBISK_GEOCODING_URL;
    delete process.env.ORBISK_GEMINI_URL;
  });

  const modal = () => suite.page.locator('[data-modal="journey"]');
  const openJourney = async (name) => {
    await suite.page.locator('.client-entry', { hasText: name }).click();
    const button = suite.page.locator('.client-card-actions').getByRole('button', { name: 'Journey', exact: true });
    assert.equal(await button.getAttribute('title'), 'Client Journey');
    await button.click();
    await modal().locator('.journey-plot svg').waitFor();
  };

  // Every event's kind, date and dot, and the now marker, as the page shows them.
  const readStrip = () =>
    suite.page.evaluate(() => {
      const svg = document.querySelector('[data-modal="journey"] .journey-plot svg');
      const events = [...svg.querySelectorAll('g.journey-event')].map((g) => {
        const dot = g.querySelector('circle');
        return {
          kind: g.dataset.kind,
          date: g.dataset.date,
          x: Number(dot.getAttribute('cx')),
          y: Number(dot.getAttribute('cy')),
          tooltip: dot.textContent,
        };
      });
      return {
        events,
        nowX: Number(svg.querySelector('line.journey-now').getAttribute('x1')),
        viewBox: svg.getAttribute('viewBox'),
      };
    });

  it("draws the demo client's sessions, transits and returns where their dates fall", async () => {
    const before = Date.now();
    await openJourney(NAME);
    const after = Date.now();
    await modal()
      .getByRole('heading', { name: `${NAME} · Client Journey` })
      .waitFor();
    await modal().getByText('Sessions and the sky on one timeline').waitFor();
    assert.equal(Math.round((await modal().locator('.modal-panel').boundingBox()).width), 896);
    assert.ok(await modal().evaluate((m) => m.contains(document.activeElement)), 'focus moves into the window');
    const { events, nowX, viewBox } = await readStrip();
    assert.equal(viewBox, '0 0 860 150');

    const dates = (kind) => events.filter((e) => e.kind === kind).map((e) => e.date);
    assert.deepEqual(dates('session'), ['2026-02-10', '2026-04-28', '2099-02-01']);
    assert.ok(transits.length > 0, 'the refresh found transits for the demo client');
    // Born 21 March 1988 in London; the oldest session is in 2026: returns 2026 to next year.
    const thisYear = new Date().getUTCFullYear();
    const returnYears = [];
    for (let y = 2026; y <= thisYear + 1; y += 1) returnYears.push(`${y}-03-21`);
    assert.deepEqual(dates('return'), returnYears);
    // An outreach "Solar Return" (dated on the return's exact day) shows once: as the computed return.
    const nearAReturn = (date) => returnYears.some((r) => Math.abs(Date.parse(r) - Date.parse(date)) <= 2 * DAY);
    const shownTransits = transits.filter((t) => !(t.transit_name === 'Solar Return' && nearAReturn(t.target_date)));
    assert.deepEqual(dates('transit'), shownTransits.map((t) => t.target_date).sort());

    // x from the span: 30 days around the earliest and latest of the events and now.
    const ms = events.map((e) => Date.parse(`${e.date}T00:00:00Z`));
    const now = (before + after) / 2;
    const start = Math.min(...ms, now) - 30 * DAY;
    const end = Math.max(...ms, now) + 30 * DAY;
    const x = (t) => 16 + ((t - start) / (end - start)) * 828;
    events.forEach((e, i) => {
      assert.ok(Math.abs(e.x - x(ms[i])) < 0.05, `${e.kind} ${e.date} at ${e.x}, expected ${x(ms[i])}`);
      assert.equal(e.y, e.kind === 'session' ? 101 : 49, `${e.kind} ${e.date}`);
      if (i > 0) assert.ok(ms[i] >= ms[i - 1], 'events in date order');
    });
    assert.ok(Math.abs(nowX - x(now)) < 0.05);
    assert.equal(events.at(-1).date, '2099-02-01'); // the booked session is the latest event
    const saturn = events.find((e) => e.date === '2026-04-28');
    assert.equal(saturn.tooltip, 'Sessions · Saturn Square & Building Resilience · Apr 28, 2026');
    assert.match(events.find((e) => e.kind === 'return').tooltip, /^Solar returns · Solar Return · Mar 21, 2026$/);

    const legend = await modal().locator('.journey-legend > span').allTextContents();
    assert.deepEqual(legend, ['Sessions', 'Solar returns', 'Transits']);
  });

  it('splits the lists at now: the past newest first, the upcoming soonest first', async () => {
    const today = new Date().toISOString().slice(0, 10);
    const rows = async (list) =>
      modal()
        .locator(`.${list} li`)
        .evaluateAll((items) =>
          items.map((li) => ({
            date: li.dataset.date,
            kind: li.dataset.kind,
            text: li.querySelector('.journey-row-text').textContent,
            day: li.querySelector('.journey-row-day').textContent,
          })),
        );
    const past = await rows('journey-past');
    const upcoming = await rows('journey-upcoming');
    const { events } = await readStrip();
    assert.equal(past.length + upcoming.length, events.length);
    for (const r of past) assert.ok(r.date <= today, `past ${r.date}`);
    for (const r of upcoming) assert.ok(r.date > today, `upcoming ${r.date}`);
    assert.deepEqual(
      past.map((r) => r.date),
      [...past.map((r) => r.date)].sort().reverse(),
    );
    assert.deepEqual(
      upcoming.map((r) => r.date),
      [...upcoming.map((r) => r.date)].sort(),
    );
    const saturn = past.find((r) => r.date === '2026-04-28');
    assert.equal(saturn.text, 'Saturn Square & Building Resilience · $160');
    assert.equal(saturn.day, 'Apr 28, 2026');
    const booked = upcoming.at(-1);
    assert.deepEqual([booked.kind, booked.text], ['session', 'Booked ahead · $90']);
    const ret = past.find((r) => r.kind === 'return');
    assert.match(ret.text, /^Solar Return · house \d+ .\uFE0E · Lord of the Year .\uFE0E$/u);
  });

  it('works at 800 × 600 and stacks the lists on a narrower window; enlarge; every way of closing', async () => {
    const { page } = suite;
    const listBoxes = async () => [
      await modal().locator('.journey-past').boundingBox(),
      await modal().locator('.journey-upcoming').boundingBox(),
    ];
    await page.setViewportSize({ width: 800, height: 600 });
    const panel = modal().locator('.modal-panel');
    const box = await panel.boundingBox();
    assert.ok(box.x >= 0 && box.x + box.width <= 800 && box.height <= 600, `panel ${JSON.stringify(box)}`);
    let [pastBox, upcomingBox] = await listBoxes();
    assert.ok(
      upcomingBox.x >= pastBox.x + pastBox.width && upcomingBox.x + upcomingBox.width <= box.x + box.width,
      'side by side',
    );
    assert.ok(pastBox.height <= 192 + 40, 'the lists scroll beyond 192 px');
    assert.equal(await modal().locator('.journey-row-detail').first().isVisible(), true);
    await screenshot(page, 'journey-800x600');
    await page.setViewportSize({ width: 600, height: 600 });
    [pastBox, upcomingBox] = await listBoxes();
    assert.ok(upcomingBox.y >= pastBox.y + pastBox.height - 1, 'the lists stack on a narrow window');
    assert.equal(await modal().locator('.journey-row-detail').first().isVisible(), false);
    await page.setViewportSize({ width: 800, height: 600 });
    const narrate = modal().getByRole('button', { name: '✨ Narrate Journey' });
    await narrate.scrollIntoViewIfNeeded();
    assert.ok(await narrate.isVisible());

    await modal().getByRole('button', { name: 'Enlarge' }).click();
    assert.ok(Math.abs((await panel.boundingBox()).width - 768) < 2);
    await modal().getByRole('button', { name: 'Shrink' }).click();

    await page.keyboard.press('Escape');
    await modal().waitFor({ state: 'detached' });
    await page.locator('.client-card-actions').getByRole('button', { name: 'Journey', exact: true }).click();
    await modal().locator('.journey-plot svg').waitFor();
    await modal().click({ position: { x: 4, y: 4 } }); // the backdrop
    await modal().waitFor({ state: 'detached' });
    await page.locator('.client-card-actions').getByRole('button', { name: 'Journey', exact: true }).click();
    await modal().getByRole('button', { name: 'Close', exact: true }).click();
    await modal().waitFor({ state: 'detached' });
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('narrates the journey: the key first, the busy button, the story, cleared on reopening', async () => {
    const { page } = suite;
    await page.locator('.client-card-actions').getByRole('button', { name: 'Journey', exact: true }).click();
    await modal().locator('.journey-plot svg').waitFor();
    alerts.length = 0;
    await modal().getByRole('button', { name: '✨ Narrate Journey' }).click();
    await until(() => alerts.length > 0);
    assert.deepEqual(alerts, ['Please enter your Google Gemini API key first under settings.']);
    assert.equal(model.requests.length, 0);

    assert.ok((await suite.server.call('setPreference', { key: 'orbisk-gemini-api-key', value: KEY })).result);
    model.answer(answerText('  Linnea began with her natal chart.\nThen Saturn tested her.  '));
    const release = model.hold();
    await modal().getByRole('button', { name: '✨ Narrate Journey' }).click();
    const busy = modal().getByRole('button', { name: 'Interpreting…' });
    await busy.waitFor();
    assert.equal(await busy.isDisabled(), true);
    release();
    const story = modal().locator('.journey-story');
    await story.waitFor();
    assert.equal(await story.innerText(), 'Linnea began with her natal chart.\nThen Saturn tested her.');
    await screenshot(page, 'journey-story');
    const prompt = model.requests.at(-1).body.contents[0].parts[0].text;
    assert.match(
      prompt,
      /^CLIENT: Linnea Holloway\nPAST \(sessions \+ sky\), oldest first:\n2026-02-10 — Natal Chart Foundations \(\$140\)\n/,
    );
    assert.match(
      prompt,
      /\nUPCOMING \(sky\), soonest first:\n[^]*2099-02-01 — Booked ahead \(\$90\)\n\nTASK: Write the story/,
    );

    alerts.length = 0;
    model.answer({ status: 500, body: { error: { code: 500, message: 'Overloaded' } } });
    await modal().getByRole('button', { name: '✨ Narrate Journey' }).click();
    await until(() => alerts.length > 0);
    assert.match(alerts[0], /^Error: .*Overloaded/);
    assert.equal(await story.innerText(), 'Linnea began with her natal chart.\nThen Saturn tested her.');

    await modal().getByRole('button', { name: 'Close', exact: true }).click();
    await page.locator('.client-card-actions').getByRole('button', { name: 'Journey', exact: true }).click();
    await modal().locator('.journey-plot svg').waitFor();
    assert.equal(await modal().locator('.journey-story').count(), 0);
    await modal().getByRole('button', { name: 'Close', exact: true }).click();
  });

  it('without coordinates: the outreach transits alone, or a session and an empty upcoming list', async () => {
    // No sessions, a birth place no lookup finds: its transits are shown, no returns.
    await openJourney('Nowhere Client');
    let { events } = await readStrip();
    assert.ok(events.length > 0);
    assert.deepEqual([...new Set(events.map((e) => e.kind))], ['transit']);
    assert.equal(
      await modal().locator('.journey-upcoming li').count(),
      events.filter((e) => e.date > new Date().toISOString().slice(0, 10)).length,
    );
    await modal().getByRole('button', { name: 'Close', exact: true }).click();

    // A passive demo client (never scanned) born in a place the lookup does not know.
    await openJourney('Giulia Ferrante');
    ({ events } = await readStrip());
    assert.deepEqual(
      events.map((e) => `${e.kind} ${e.date}`),
      ['session 2025-12-05'],
    );
    assert.deepEqual(await modal().locator('.journey-past .journey-row-text').allTextContents(), [
      'Relationship Astrology & Composite · €130',
    ]);
    assert.deepEqual(await modal().locator('.journey-upcoming .journey-empty').allTextContents(), [
      'No exact transits in this range',
    ]);
    await modal().getByRole('button', { name: 'Close', exact: true }).click();
    await expectNoPageErrors(suite.browser);
  });
});
