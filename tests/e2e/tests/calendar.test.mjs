// The calendar, appointments, the money views and receipts in the page, against a real
// core, with the browser in two far-apart time zones: booking from the day modal (a past
// day too, logged after the fact) with the focus kept in the modal, confirm and no-show in "Upcoming Appointments", the dashboard's cards
// and the revenue modal following sessions and a package in two currencies, and receipts
// read back from the downloaded PDF with tax exclusive and inclusive.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { until } from '../lib/wait.mjs';
import { expectNoPageErrors, openSettings, openWorkspace } from '../lib/workspace.mjs';

const NEEDED = [
  'addClient',
  'calendarMonth',
  'daySessions',
  'findClientsByName',
  'bookAppointment',
  'setAppointmentStatus',
  'upcoming',
  'revenueAnalytics',
  'issueReceipt',
  'logSession',
  'sellPackage',
  'setPreference',
];

// The calendar day `days` from today in `timeZone`, as year, month and day.
function dayIn(timeZone, days) {
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
  }).format(new Date(Date.now() + days * 86_400_000));
  const [year, month, day] = parts.split('-').map(Number);
  return { year, month, day, key: parts };
}

// Moves the sidebar calendar to the month of `target` and opens its day.
async function openDay(page, target) {
  const shown = page.getByTestId('calendar-month');
  const wanted = new Intl.DateTimeFormat('en-US', { month: 'long', timeZone: 'UTC' }).format(
    Date.UTC(target.year, target.month - 1, 1),
  );
  for (let i = 0; i < 3 && !(await shown.textContent()).startsWith(`${wanted} ${target.year}`); i += 1) {
    const now = await shown.textContent();
    const ahead = new Date(`${now.split(' ')[0]} 1, ${now.split(' ')[1]}`) < new Date(target.year, target.month - 1, 1);
    await page.getByRole('button', { name: ahead ? 'Next month' : 'Previous month' }).click();
  }
  await page.locator(`.calendar-day[data-day="${target.key}"]`).click();
  await page.getByRole('dialog').waitFor();
}

// Whether the keyboard focus is inside the top modal, where Escape and Tab reach it.
function focusInDialog(page) {
  return page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'));
}

async function book(page, { client, time, topic, fee }) {
  const form = page.locator('form.booking-form');
  await form.getByRole('searchbox').fill(client.slice(0, 3).toLowerCase());
  await form.locator('.booking-found button', { hasText: client }).click();
  // The picked name leaves the page; the focus moves on to the time, not to the page.
  const timeField = form.getByLabel('Session Time');
  assert.equal(await timeField.evaluate((el) => el === document.activeElement), true);
  // The 24-hour field of the client form, whatever the browser's locale.
  await timeField.fill(time);
  await form.getByPlaceholder('Scheduled Session').fill(topic);
  await form.getByLabel('Ücret / Fee').fill(fee);
  await form.locator('select[name="currency"]').selectOption('€');
  await form.getByRole('button', { name: 'Schedule Session' }).click();
}

// The dashboard's session count and annual revenue ("€650 + $120") as currency → amount,
// read once the summary holding `sessions` sessions has reached the cards.
async function statCards(page, sessions) {
  await page.waitForFunction(
    ([label, wanted]) => {
      const card = [...document.querySelectorAll('.stat-card')].find((c) => c.textContent.includes(label));
      return card?.querySelector('.stat-figure')?.textContent === wanted;
    },
    ['Sessions Logged', String(sessions)],
  );
  const text = await page
    .locator('.stat-card', { hasText: 'Annual Revenue Tracker' })
    .locator('.stat-figure')
    .textContent();
  const revenue = {};
  for (const part of text.split(' + ')) {
    const [, currency, amount] = part.match(/^(\D+?)([\d.,\u00a0 ]+)$/);
    revenue[currency] = Number(amount.replace(/[^\d.]/g, ''));
  }
  return revenue;
}

function pdfText(path) {
  return execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' });
}

for (const timeZone of ['America/Los_Angeles', 'Asia/Tokyo']) {
  describe(`calendar and revenue (${timeZone})`, () => {
    const suite = {};
    before(async () => {
      Object.assign(suite, await openSuite({ timeZone }));
      await requireCommands(suite.server, NEEDED);
    });
    after(() => closeSuite(suite));

    it('books from the day modal, confirms one appointment and marks another a no-show', async () => {
      const { server, page } = suite;
      const added = await server.call('addClient', {
        name: 'Ada Lovelace',
        birth_date: '1990-04-05',
        birth_time: '07:30',
        birth_place: 'London',
        phone: '+44 20 7946 0958',
      });
      assert.ok(added.result?.client?.id, JSON.stringify(added));
      await openWorkspace(page, server);

      // A past day is booked too (an appointment logged after the fact) and its cell turns sage.
      const past = dayIn(timeZone, -2);
      await openDay(page, past);
      await book(page, { client: 'Ada Lovelace', time: '10:00', topic: 'Logged late', fee: '100' });
      await page.locator('.daily-session', { hasText: 'Logged late' }).waitFor();
      // After "Schedule Session" the focus is still in the modal: Tab stays there, Escape closes it.
      await until(() => focusInDialog(page));
      assert.equal(await focusInDialog(page), true, 'focus after Schedule Session');
      await page.keyboard.press('Tab');
      assert.equal(await focusInDialog(page), true, 'Tab after Schedule Session');
      // A click on the backdrop (which does not close this modal) keeps the focus in it too.
      await page.locator('.modal-backdrop[data-modal="dailySessions"]').click({ position: { x: 5, y: 5 } });
      await until(() => focusInDialog(page));
      assert.equal(await focusInDialog(page), true, 'focus after a backdrop click');
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      assert.match(await page.locator(`.calendar-day[data-day="${past.key}"]`).getAttribute('class'), /is-past/);

      const tomorrow = dayIn(timeZone, 1);
      await openDay(page, tomorrow);
      await book(page, { client: 'Ada Lovelace', time: '09:30', topic: 'Saturn check', fee: '150' });
      const entry = page.locator('.daily-session', { hasText: 'Saturn check' });
      await entry.waitFor();
      assert.match(await entry.textContent(), /09:30/);
      assert.match(await entry.textContent(), /€150/);
      await page.getByRole('dialog').getByRole('button', { name: 'Close' }).click();
      const cell = page.locator(`.calendar-day[data-day="${tomorrow.key}"]`);
      assert.match(await cell.getAttribute('class'), /is-coming/);
      assert.equal(await cell.getAttribute('title'), '1 session');

      await openDay(page, dayIn(timeZone, 3));
      await book(page, { client: 'Ada Lovelace', time: '16:00', topic: 'Venus', fee: '100' });
      await page.locator('.daily-session', { hasText: 'Venus' }).waitFor();
      await page.getByRole('dialog').getByRole('button', { name: 'Close' }).click();

      const panel = page.locator('.upcoming-appointments');
      await panel.locator('.upcoming-row').nth(1).waitFor();
      const first = panel.locator('.upcoming-row').first();
      // "Tomorrow" counts UTC days; in a zone far from UTC the local tomorrow may be UTC's today or the day after.
      assert.match(await first.textContent(), /Ada Lovelace/);
      assert.match(await first.textContent(), /09:30/);
      await first.getByRole('button', { name: 'Confirm' }).click();
      await first.locator('.upcoming-confirmed', { hasText: '✓ Confirmed' }).waitFor();
      assert.equal(await first.getByRole('button', { name: 'Confirm' }).count(), 0);
      await panel.locator('.upcoming-row').nth(1).getByRole('button', { name: 'No-show' }).click();
      await panel.locator('.upcoming-row').nth(1).waitFor({ state: 'detached' });
      await screenshot(page, `calendar-upcoming-${timeZone.replace('/', '-')}`);
      await expectNoPageErrors(suite.browser);
    });

    it('the dashboard cards and the revenue modal follow sessions and a package in two currencies; receipts download as PDFs', async () => {
      const { server, page } = suite;
      const year = dayIn(timeZone, 0).year;
      // The cards before: the three appointments booked above, whichever year they fall in.
      await page.reload();
      await openWorkspace(page, server);
      const before = await statCards(page, 3);
      const client = (
        await server.call('addClient', {
          name: 'Bo Receipt',
          birth_date: '1985-02-02',
          birth_time: '12:00',
          birth_place: 'Paris',
        })
      ).result.client.id;
      const session = (
        await server.call('logSession', {
          clientId: client,
          session_date: `${year}-01-15`,
          topic: 'Natal reading',
          fee: '120',
          currency: '$',
          notes: '',
        })
      ).result.session.id;
      await server.call('sellPackage', {
        clientId: client,
        name: 'Three Pack',
        sessions: '3',
        price: '400',
        currency: '€',
        purchased_at: `${year}-01-20`,
      });
      await server.call('setPreference', {
        key: 'orbisk-tax-config',
        value: {
          enabled: true,
          mode: 'exclusive',
          components: [
            { label: 'GST', rate: 5, compound: false },
            { label: 'QST', rate: 9.975, compound: false },
          ],
        },
      });
      await page.reload();
      await openWorkspace(page, server);

      // The cards follow: one more session, $120 and the €400 package added, nothing converted.
      const cards = await statCards(page, 4);
      assert.equal(cards.$, (before.$ ?? 0) + 120, JSON.stringify({ before, cards }));
      assert.equal(cards['€'], (before['€'] ?? 0) + 400, JSON.stringify({ before, cards }));
      await page.locator('.stat-card', { hasText: 'Annual Revenue Tracker' }).click();
      const modal = page.getByRole('dialog');
      await modal.locator('.revenue-total').first().waitFor();
      const totals = await modal.locator('.revenue-total-figure').allTextContents();
      // The booked appointments (€150, €100 after the fact) and the package (€400); the one
      // no-show €100 counts too.
      assert.ok(totals.includes('$120'), totals.join(' | '));
      assert.ok(
        totals.some((t) => t.startsWith('€')),
        totals.join(' | '),
      );
      assert.equal((await modal.locator('.revenue-chart svg rect[fill="#4A5C50"]').count()) > 0, true);
      assert.match(await modal.locator('.practice-health').textContent(), /Set a monthly revenue target/);
      await modal.getByRole('button', { name: 'Close' }).click();

      await page.locator('.client-entry', { hasText: 'Bo Receipt' }).click();
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.locator(`[data-receipt="${session}"]`).click(),
      ]);
      assert.match(download.suggestedFilename(), /^Receipt_R_\d{8}_[0-9a-f]{4}_Bo_Receipt\.pdf$/);
      const text = pdfText(await download.path());
      for (const expected of [
        'RECEIPT',
        'Bo Receipt',
        'Natal reading',
        '$120.00',
        'GST (5%)',
        '$6.00',
        'QST (9.975%)',
        '$11.97',
        '$137.97',
      ])
        assert.ok(text.includes(expected), `${expected} in\n${text}`);

      await server.call('setPreference', {
        key: 'orbisk-tax-config',
        value: { enabled: true, mode: 'inclusive', components: [{ label: 'VAT', rate: 20, compound: false }] },
      });
      await page.reload();
      await openWorkspace(page, server);
      await page.locator('.client-entry', { hasText: 'Bo Receipt' }).click();
      const button = page.locator('.package-card [data-receipt]');
      const [packageDownload] = await Promise.all([page.waitForEvent('download'), button.click()]);
      const packageText = pdfText(await packageDownload.path());
      for (const expected of ['Three Pack', '€400.00', 'Includes VAT (20%)', '€66.67', 'Subtotal', '€333.33'])
        assert.ok(packageText.includes(expected), `${expected} in\n${packageText}`);

      // A rate above 100 or below 0 is refused with a message; the last good rate stays.
      const settings = await openSettings(page);
      const rate = settings.locator('.tax-rate').first();
      for (const typed of ['150', '-5']) {
        await rate.fill(typed);
        await settings.locator('.tax-rate-error', { hasText: 'A tax rate must be a number from 0 to 100.' }).waitFor();
      }
      await rate.fill('7');
      await settings.locator('.tax-rate-error').waitFor({ state: 'detached' });
      await expectNoPageErrors(suite.browser);
    });
  });
}
