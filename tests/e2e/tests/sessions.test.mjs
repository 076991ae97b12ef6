// Sessions, notes and prepaid packages on the client card, against a real core: the
// package draw-down step by step with the dashboard's figures, calendar dates in two
// far-apart time zones, long and hostile-looking notes, and dictation without a
// speech recogniser (as in the desktop window).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { openBrowser, screenshot } from '../lib/browser.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { until } from '../lib/wait.mjs';
import { openWorkspace } from '../lib/workspace.mjs';

const NEEDED = [
  'addClient',
  'logSession',
  'deleteSession',
  'sessionHistory',
  'loadClientPackages',
  'sellPackage',
  'deletePackage',
  'storeSessionAiText',
];
const YEAR = new Date().getFullYear();
const SPEECH_ALERT = 'Your browser does not support Speech recognition. Try using Google Chrome or Microsoft Edge.';

// Chromium in the given time zone: the process's TZ and the page's zone both set.
async function openBrowserIn(timeZone) {
  const browser = await openBrowser({ timeZone });
  return { page: await browser.newPage(), errors: browser.errors, close: () => browser.close() };
}

async function addClient(server, name) {
  const reply = await server.call('addClient', {
    name,
    birth_date: '1988-06-21',
    birth_time: '09:15',
    birth_place: 'Izmir, Turkey',
    pick: { label: 'Izmir, Turkey', latitude: 38.41, longitude: 27.14, timezone: 'Europe/Istanbul', country: 'Turkey' },
  });
  assert.ok(reply.result?.client?.id, JSON.stringify(reply));
  return reply.result.client.id;
}

async function openCard(page, name) {
  await page.locator('.client-entry', { hasText: name }).click();
  await page.locator('.client-card h2', { hasText: name }).waitFor();
}

// "Sessions Logged" and "Annual Revenue Tracker" as the dashboard shows them, then back to the card.
async function dashboardFigures(page, name) {
  await page.getByRole('button', { name: 'Return to Dashboard' }).click();
  const figures = page.locator('.stat-card .stat-figure');
  await figures.first().waitFor();
  const result = { sessions: await figures.nth(1).textContent(), revenue: await figures.nth(2).textContent() };
  await openCard(page, name);
  return result;
}

async function logSession(page, { date, topic, fee = '100', notes = '' }) {
  const form = page.locator('form.session-form');
  await form.locator('input[name="session_date"]').fill(date);
  await form.locator('input[name="topic"]').fill(topic);
  await form.locator('input[name="fee"]').fill(fee);
  await form.locator('textarea[name="notes"]').fill(notes);
  await form.getByRole('button', { name: 'Add Session to Journal' }).click();
  await page.locator('.session-entry', { hasText: topic }).waitFor();
}

const sessionEntry = (page, topic) =>
  page.locator('.session-entry', { has: page.locator('.session-topic', { hasText: topic }) });

// A fresh home and `orbisk serve` for the enclosing suite, stopped after it; its tests
// read `server` from the returned object once the suite has started.
function serverPerSuite() {
  const suite = {};
  before(async () => {
    Object.assign(suite, await openSuite({ browser: false }));
    await requireCommands(suite.server, NEEDED);
  });
  after(() => closeSuite(suite));
  return suite;
}

describe('sessions and packages', () => {
  const suite = serverPerSuite();

  it('a 3-session package drawn down, completed, freed and deleted; the dashboard follows', async () => {
    const { server } = suite;
    const name = 'Draw Down Client';
    await addClient(server, name);
    const b = await openBrowserIn('UTC');
    const { page } = b;
    page.on('dialog', (dialog) => dialog.accept());
    try {
      await openWorkspace(page, server);
      await openCard(page, name);
      const start = await dashboardFigures(page, name);

      await page.getByRole('button', { name: 'Sell Package' }).click();
      const modal = page.getByRole('dialog');
      await modal.getByText('Sell a Session Package').waitFor();
      await modal.getByRole('button', { name: '3-Session Pack' }).click();
      assert.equal(await modal.locator('input[name="name"]').inputValue(), '3-Session Pack');
      assert.equal(await modal.locator('input[name="sessions"]').inputValue(), '3');
      await modal.locator('input[name="price"]').fill('300');
      await modal.locator('input[name="purchased_at"]').fill(`${YEAR}-02-01`);
      await modal.getByRole('button', { name: 'Save Package' }).click();
      await modal.waitFor({ state: 'detached' });
      const card = page.locator('.package-card');
      await card.getByText('3 of 3 left').waitFor();
      assert.equal(await card.locator('.package-used').textContent(), '0/3');
      assert.equal(await card.locator('.package-price').textContent(), '$300');
      assert.deepEqual(await dashboardFigures(page, name), { sessions: start.sessions, revenue: '$300' });

      for (const [i, topic] of ['First', 'Second', 'Third'].entries()) {
        await logSession(page, { date: `${YEAR}-03-0${i + 1}`, topic });
        await sessionEntry(page, topic).getByText('From package').waitFor();
      }
      await card.getByText('0 of 3 left').waitFor();
      assert.equal(await card.locator('.package-used').textContent(), '3/3');
      await card.locator('.package-complete-badge', { hasText: 'Complete' }).waitFor();
      assert.equal(await card.evaluate((el) => getComputedStyle(el).opacity), '0.7');
      assert.equal(await card.locator('.package-bar-fill').evaluate((el) => el.style.width), '100%');
      assert.deepEqual(await dashboardFigures(page, name), { sessions: '3', revenue: '$300' });

      await logSession(page, { date: `${YEAR}-03-04`, topic: 'Fourth', fee: '120' });
      assert.equal(await sessionEntry(page, 'Fourth').locator('.session-fee').textContent(), '$120');
      assert.equal(await sessionEntry(page, 'Fourth').getByText('From package').count(), 0);
      assert.deepEqual(await dashboardFigures(page, name), { sessions: '4', revenue: '$420' });

      await sessionEntry(page, 'Second').getByRole('button', { name: 'Delete Session' }).click();
      await sessionEntry(page, 'Second').waitFor({ state: 'detached' });
      await card.getByText('1 of 3 left').waitFor();
      assert.equal(await card.locator('.package-complete-badge').count(), 0);
      assert.deepEqual(await dashboardFigures(page, name), { sessions: '3', revenue: '$420' });

      await card.getByRole('button', { name: 'Delete package' }).click();
      await page.getByText('No packages yet. Sell a prepaid bundle to lock in future sessions.').waitFor();
      for (const topic of ['First', 'Third']) {
        assert.equal(await sessionEntry(page, topic).locator('.session-fee').textContent(), '$100');
      }
      assert.deepEqual(await dashboardFigures(page, name), { sessions: '3', revenue: '$320' });
      assert.deepEqual(b.errors, []);
    } finally {
      await b.close();
    }
  });

  for (const timeZone of ['America/Los_Angeles', 'Asia/Tokyo']) {
    it(`a session dated 2026-03-01 reads 1 March 2026 in ${timeZone}`, async () => {
      const { server } = suite;
      const name = `Calendar ${timeZone.split('/')[1]}`;
      await addClient(server, name);
      const b = await openBrowserIn(timeZone);
      try {
        await openWorkspace(b.page, server);
        await openCard(b.page, name);
        await logSession(b.page, { date: '2026-03-01', topic: 'Equinox prep' });
        const date = sessionEntry(b.page, 'Equinox prep').locator('.session-date-value');
        // 1 March 2026 as the English (en-US) UI writes it.
        assert.equal(await date.textContent(), 'March 1, 2026');
        // The zone really is the one asked for: the same instant reads differently here.
        const offset = await b.page.evaluate(() => new Date('2026-03-01T00:00:00Z').getTimezoneOffset());
        assert.equal(offset, timeZone === 'Asia/Tokyo' ? -540 : 480);
      } finally {
        await b.close();
      }
    });
  }

  it('long and markup-looking notes stay text and keep the layout', async () => {
    const { server } = suite;
    const name = 'Long Notes Client';
    const clientId = await addClient(server, name);
    const b = await openBrowserIn('UTC');
    const { page } = b;
    try {
      await openWorkspace(page, server);
      await openCard(page, name);
      const longNote = `${'Saturn'.repeat(2000)}\n${'word '.repeat(1600)}`;
      assert.ok(longNote.length >= 20000);
      await logSession(page, { date: `${YEAR}-05-01`, topic: 'Long', notes: longNote });
      const hostile =
        '<img src=x onerror="window.__injected=1"><b>not bold</b>\n# not a heading\n**not bold either**\n<script>window.__injected=2</script>';
      await logSession(page, { date: `${YEAR}-05-02`, topic: 'Hostile', notes: hostile });

      const longNotes = sessionEntry(page, 'Long').locator('.session-notes');
      assert.equal(await longNotes.textContent(), longNote);
      const hostileNotes = sessionEntry(page, 'Hostile').locator('.session-notes');
      assert.equal(await hostileNotes.textContent(), hostile);
      assert.equal(await sessionEntry(page, 'Hostile').locator('img, script, b, h1').count(), 0);

      // A stored model text goes through the light markup: its structure shows, its HTML does not.
      const { sessions } = (await server.call('sessionHistory', { clientId })).result;
      const hostileId = sessions.find((s) => s.topic === 'Hostile').id;
      await server.call('storeSessionAiText', {
        id: hostileId,
        kind: 'summary',
        text: '## Plan\n- **Act** <img src=x onerror="window.__injected=3">\n---\n1. *Rest*',
      });
      await page.getByRole('button', { name: 'Return to Dashboard' }).click();
      await openCard(page, name);
      const summary = sessionEntry(page, 'Hostile').locator('.session-model-text[data-kind="summary"]');
      await summary.getByText('Objective Session Summary').waitFor();
      assert.equal(await summary.locator('.markup-h2').textContent(), 'Plan');
      assert.equal(await summary.locator('.markup-item strong').first().textContent(), 'Act');
      assert.equal(await summary.locator('.markup-item em').textContent(), 'Rest');
      assert.equal(await summary.locator('hr').count(), 1);
      assert.equal(await summary.locator('img').count(), 0);
      await screenshot(page, 'sessions-long-notes-1280x800');

      assert.equal(await page.evaluate(() => window.__injected), undefined);
      const overflow = await page.evaluate(() => {
        const main = document.querySelector('.main-area');
        return {
          page: document.documentElement.scrollWidth - window.innerWidth,
          main: main.scrollWidth - main.clientWidth,
        };
      });
      assert.deepEqual(overflow, { page: 0, main: 0 });
      assert.deepEqual(b.errors, []);
    } finally {
      await b.close();
    }
  });

  it('a refused sale or session says why and keeps what was typed', async () => {
    const { server } = suite;
    const name = 'Refused Client';
    await addClient(server, name);
    const b = await openBrowserIn('UTC');
    const { page } = b;
    const messages = [];
    page.on('dialog', (dialog) => {
      messages.push(dialog.message());
      void dialog.accept();
    });
    try {
      await openWorkspace(page, server);
      await openCard(page, name);

      // A price below zero: the field (minimum 0) refuses it and nothing is sold.
      await page.getByRole('button', { name: 'Sell Package' }).click();
      const modal = page.getByRole('dialog');
      await modal.getByRole('button', { name: '5-Session Pack' }).click();
      const price = modal.locator('input[name="price"]');
      await price.fill('-50');
      await modal.getByRole('button', { name: 'Save Package' }).click();
      assert.equal(await price.evaluate((el) => el.validity.rangeUnderflow), true);
      assert.notEqual(await price.evaluate((el) => el.validationMessage), '');
      // A price the number field lets through but the column cannot hold.
      await price.fill('99999999999');
      await modal.getByRole('button', { name: 'Save Package' }).click();
      await until(() => messages.length > 0);
      assert.deepEqual(messages, ['The price must be a whole number from 0 to 2,147,483,647.']);
      assert.equal(await price.inputValue(), '99999999999');
      assert.equal(await modal.locator('input[name="name"]').inputValue(), '5-Session Pack');
      await modal.getByRole('button', { name: 'Close' }).click();
      await page.getByText('No packages yet. Sell a prepaid bundle to lock in future sessions.').waitFor();

      messages.length = 0;
      const form = page.locator('form.session-form');
      await form.locator('input[name="session_date"]').fill(`${YEAR}-03-01`);
      await form.locator('input[name="topic"]').fill('Too dear');
      // A fee below zero (which would lower the revenue and print a negative receipt) and one
      // too large for the column.
      for (const fee of ['-50', '2147483648']) {
        messages.length = 0;
        await form.locator('input[name="fee"]').fill(fee);
        await form.getByRole('button', { name: 'Add Session to Journal' }).click();
        await until(() => messages.length > 0);
        assert.deepEqual(messages, ['The fee must be a whole number from 0 to 2,147,483,647.']);
        assert.equal(await form.locator('input[name="topic"]').inputValue(), 'Too dear');
        assert.equal(await form.locator('input[name="fee"]').inputValue(), fee);
        assert.equal(await page.locator('.session-entry').count(), 0);
      }
      assert.deepEqual(b.errors, []);
    } finally {
      await b.close();
    }
  });

  it('dictation without a speech recogniser explains why', async () => {
    const { server } = suite;
    const name = 'Dictation Client';
    await addClient(server, name);
    const b = await openBrowserIn('UTC');
    try {
      // As in the desktop window, where WebKitGTK offers no recogniser.
      await b.page.addInitScript(() => {
        delete window.SpeechRecognition;
        delete window.webkitSpeechRecognition;
      });
      await openWorkspace(b.page, server);
      await openCard(b.page, name);
      for (const field of ['notes', 'focus']) {
        const messages = [];
        b.page.once('dialog', (dialog) => {
          messages.push(dialog.message());
          void dialog.accept();
        });
        await b.page.locator(`.dictation-button[data-field="${field}"]`).click();
        assert.deepEqual(messages, [SPEECH_ALERT]);
      }
      assert.equal(await b.page.locator('.dictation-button', { hasText: 'Voice Dictation' }).count(), 2);
    } finally {
      await b.close();
    }
  });
});

describe('revenue with nothing sold this year', () => {
  const suite = serverPerSuite();

  it('the dashboard names the currency chosen in the new-session form', async () => {
    const { server } = suite;
    const name = 'Currency Client';
    await addClient(server, name);
    const b = await openBrowserIn('UTC');
    try {
      await openWorkspace(b.page, server);
      await openCard(b.page, name);
      assert.equal((await dashboardFigures(b.page, name)).revenue, '$0');
      await b.page.locator('form.session-form select[name="currency"]').selectOption('€');
      // The dashboard shows at once and takes the new text when its reload answers.
      await b.page.getByRole('button', { name: 'Return to Dashboard' }).click();
      await b.page.locator('.stat-card .stat-figure', { hasText: /^€0$/ }).waitFor({ timeout: 15_000 });
      assert.deepEqual(b.errors, []);
    } finally {
      await b.close();
    }
  });
});
