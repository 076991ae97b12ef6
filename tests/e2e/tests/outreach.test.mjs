// The dashboard's outreach panel and the e-mail composer in the page: demo data gives
// groups; Reach Out opens the composer with the row's template and transit date; template
// and offer choices rewrite the text; the send links carry it exactly; the card's
// Re-engage Email opens it too; contacted rows dim, snoozed ones go, dismissed ones stay
// away after a reload, a rescan and a restart; past rows fold under "Past"; a transit due
// within the week raises one notification per day.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { startFakeModel } from '../lib/fakeModel.mjs';
import { requireCommands, startServer } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { chooseLanguage, expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';
import { ISTANBUL } from '../lib/picks.mjs';

const NEEDED = [
  'outreachPanel',
  'markOpportunityContacted',
  'snoozeOpportunity',
  'dismissOpportunity',
  'dismissDerivedOpportunity',
  'composeEmail',
  'emailLinks',
  'nearOpportunityNotifications',
];

// A birth date in 1990 whose birthday is `days` from today (UTC).
function birthdayIn(days) {
  const d = new Date(Date.now() + days * 86_400_000);
  return `1990-${String(d.getUTCMonth() + 1).padStart(2, '0')}-${String(d.getUTCDate()).padStart(2, '0')}`;
}

// Records what the page hands to window.open and every notification it raises.
function recordOutsideCalls() {
  window.__opened = [];
  window.__notes = [];
  window.open = (url) => {
    window.__opened.push(String(url));
    return null;
  };
  const Native = window.Notification;
  if (Native) {
    window.Notification = class extends Native {
      constructor(title, options) {
        super(title, options);
        window.__notes.push({ title, body: options?.body, tag: options?.tag });
      }
    };
  }
}

describe('outreach panel and e-mail composer', () => {
  const suite = {};
  let model;
  before(async () => {
    model = await startFakeModel();
    process.env.ORBISK_GEMINI_URL = model.url; // read by the server this file starts
    process.env.ORBISK_NO_KEYRING = '1';
    Object.assign(suite, await openSuite());
    await requireCommands(suite.server, NEEDED);
    await suite.browser.context.addInitScript(recordOutsideCalls);
    await suite.browser.context.grantPermissions(['notifications'], { origin: suite.server.origin });
  });
  after(async () => {
    await closeSuite(suite);
    await model?.stop();
    delete process.env.ORBISK_GEMINI_URL;
  });

  const panel = () => suite.page.locator('.outreach-panel');
  const group = (name) =>
    panel().locator('.outreach-group', { has: suite.page.locator('.outreach-client-name', { hasText: name }) });
  // `title`: the start of the row's title.
  const row = (name, title) =>
    group(name).locator('.outreach-row', {
      has: suite.page.locator('.outreach-title-chip', {
        hasText: new RegExp(`^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`),
      }),
    });

  it('lists the demo data, composes from a row and from the card', async () => {
    const { page, server, browser } = suite;
    page.on('dialog', (dialog) => void dialog.accept());
    await openWorkspace(page, server);
    await panel()
      .getByText('No active clients currently entering critical transit returns.', { exact: false })
      .waitFor();
    await page.getByRole('button', { name: 'Load Demo Data' }).click();
    await group('Linnea Holloway').waitFor();
    assert.deepEqual(await panel().locator('.outreach-client-name').allTextContents(), [
      'Tobias Lindqvist',
      'Linnea Holloway',
      'Giulia Ferrante',
    ]);
    assert.equal(await group('Linnea Holloway').locator('.outreach-value').textContent(), 'Value ~$300');
    const jupiter = row('Linnea Holloway', 'Transit Jupiter □ Natal Moon');
    assert.match(
      await jupiter.locator('.outreach-row-line').textContent(),
      /^Exact: March 16, 2027\d+ days from now \(Mar 16\)$/,
    );
    assert.equal(
      await row('Giulia Ferrante', 'Planned follow-up').locator('.outreach-badge').textContent(),
      'Follow-up',
    );
    assert.equal(await row('Tobias Lindqvist', 'Dormant client').locator('.outreach-badge').textContent(), 'Re-engage');
    // Actions in their order; a derived row has only the close control after Open Card.
    assert.deepEqual(
      await jupiter.locator('.outreach-row-actions button').evaluateAll((b) => b.map((x) => x.title || x.textContent)),
      [
        'Reach out via email',
        'WhatsApp',
        'Natal chart',
        '✨ Talking points',
        'Open Card',
        'Mark as contacted',
        'Snooze 7 days',
        'Close',
      ],
    );
    assert.deepEqual(
      await row('Giulia Ferrante', 'Planned follow-up')
        .locator('.outreach-row-actions button')
        .evaluateAll((b) => b.map((x) => x.title || x.textContent)),
      ['Reach out via email', 'WhatsApp', 'Natal chart', '✨ Talking points', 'Open Card', 'Close'],
    );

    // WhatsApp: the phone's digits and the message, encoded as a URI component.
    await jupiter.getByRole('button', { name: 'WhatsApp' }).click();
    await page.waitForFunction(() => window.__opened.length === 1);
    const chat = new URL((await page.evaluate(() => window.__opened)).at(-1));
    assert.equal(chat.pathname, '/14155550182');
    assert.equal(
      chat.searchParams.get('text'),
      'Hi Linnea Holloway, an important cycle is approaching in your chart: ' +
        'Transit Jupiter □ Natal Moon. Shall we schedule a session to navigate this transit together? — Your Astrologer',
    );

    // Reach Out: the Jupiter template preselected (Jupiter's rule comes before the Moon's),
    // the transit sentence with its date.
    await jupiter.getByRole('button', { name: 'Reach Out' }).click();
    const composer = page.locator('[data-modal="composer"]');
    const subject = composer.locator('#composer-subject');
    const body = composer.locator('.composer-body');
    await composer.waitFor();
    await page.waitForFunction(() => document.querySelector('.composer-body')?.value.includes('Dear'));
    assert.equal(await composer.locator('#composer-template').inputValue(), '1');
    assert.equal(
      await subject.inputValue(),
      'A 12-Year Window of Opportunity: Your Jupiter Return, Linnea Holloway ✨',
    );
    assert.ok(
      (await body.inputValue()).includes(
        'The timing is precise: Transit Jupiter □ Natal Moon becomes exact on March 16, 2027',
      ),
    );
    assert.equal(
      await composer.locator('.composer-recipient').textContent(),
      'Linnea Holloway <linnea.holloway@example.com>',
    );

    // Template and offer choices rewrite subject and body.
    await composer.locator('#composer-template').selectOption('0');
    await page.waitForFunction(() =>
      document.querySelector('#composer-subject')?.value.startsWith('Cosmic Restructuring'),
    );
    assert.equal(
      await subject.inputValue(),
      'Cosmic Restructuring: Your Saturn Return is Approaching, Linnea Holloway 🪐',
    );
    await composer.getByRole('button', { name: 'Priority Weekly Booking Slot' }).click();
    await page.waitForFunction(() =>
      document.querySelector('.composer-body')?.value.includes('reserved priority booking slots'),
    );
    assert.equal(await composer.locator('.composer-offer.is-selected').textContent(), '✓ Priority Weekly Booking Slot');
    await composer.getByRole('button', { name: 'Write Custom Offer...' }).click();
    // The custom offer's box shows three lines of what is typed, the column scrolling instead.
    const box = await composer.locator('#composer-custom').evaluate((el) => ({
      height: el.clientHeight,
      line: parseFloat(getComputedStyle(el).lineHeight) || parseFloat(getComputedStyle(el).fontSize) * 1.2,
    }));
    assert.ok(box.height >= 3 * box.line, JSON.stringify(box));
    await composer.locator('#composer-custom').fill('Code "A&B" ?x=1 #2 — שלום 🪐');
    await page.waitForFunction(() => document.querySelector('.composer-body')?.value.includes('שלום'));

    // The send links carry the text as edited, exactly.
    await body.fill(`${await body.inputValue()}\nP.S. 100% & more`);
    const opened = await page.evaluate(() => window.__opened.length);
    await composer.getByRole('button', { name: 'Send via Gmail' }).click();
    await page.waitForFunction((n) => window.__opened.length === n + 1, opened);
    await composer.getByRole('button', { name: 'System Mail Client' }).click();
    await page.waitForFunction((n) => window.__opened.length === n + 2, opened);
    const [webmail, mailto] = (await page.evaluate(() => window.__opened)).slice(-2).map((u) => new URL(u));
    assert.deepEqual([...webmail.searchParams.keys()], ['view', 'fs', 'to', 'su', 'body']);
    assert.equal(webmail.searchParams.get('to'), 'linnea.holloway@example.com');
    assert.equal(webmail.searchParams.get('su'), await subject.inputValue());
    assert.equal(webmail.searchParams.get('body'), await body.inputValue());
    assert.equal(mailto.protocol, 'mailto:');
    assert.equal(mailto.pathname, 'linnea.holloway@example.com');
    assert.equal(decodeURIComponent(mailto.search.match(/[?&]body=([^&]*)/)[1]), await body.inputValue());

    // Escape closes; the card's Re-engage Email opens the composer with template 0.
    await page.keyboard.press('Escape');
    await composer.waitFor({ state: 'detached' });
    await group('Linnea Holloway').locator('.outreach-client-name').click();
    await page.locator('.client-card-actions').getByRole('button', { name: 'Re-engage Email' }).click();
    await page.waitForFunction(() => document.querySelector('.composer-body')?.value.includes('Dear'));
    assert.equal(await composer.locator('#composer-template').inputValue(), '0');
    assert.ok(!(await body.inputValue()).includes('The timing is precise'));
    // "Re-engage Email" heads the left column and names the dialog; the one "×" is the mail window's.
    assert.equal(await composer.getByRole('dialog', { name: 'Re-engage Email' }).count(), 1);
    assert.equal(await composer.locator('.composer-choices h2').textContent(), 'Re-engage Email');
    assert.equal(await composer.getByText('×', { exact: true }).count(), 1);
    await screenshot(page, 'composer-en-1280x800');
    // The language menu stays usable over the composer, which follows it; the document's
    // language follows too, so the upper-cased Turkish labels keep their dotted İ.
    await chooseLanguage(page, 'Türkçe 🇹🇷', 'tr');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'tr');
    const label = composer.locator('label[for="composer-template"]');
    await label.filter({ hasText: 'Astroloji Dönemi' }).waitFor();
    assert.equal(await label.evaluate((el) => el.innerText), 'ASTROLOJİ DÖNEMİ / ŞABLON');
    await screenshot(page, 'composer-tr-1280x800');
    await chooseLanguage(page, 'English 🇺🇸', 'en');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    await composer.locator('.composer-mail-close').click();
    await composer.waitFor({ state: 'detached' });
    // The sidebar's envelope of a passive client with an e-mail opens it as well.
    await page.locator('.client-entry', { hasText: 'Giulia Ferrante' }).locator('.envelope-button').click();
    await page.waitForFunction(() => document.querySelector('.composer-body')?.value.includes('Giulia Ferrante'));
    assert.equal(await composer.locator('#composer-template').inputValue(), '0');
    await composer.getByRole('button', { name: 'Discard Draft' }).click(); // the question is accepted
    await composer.waitFor({ state: 'detached' });
    await expectNoPageErrors(browser);
  });

  it('dims contacted rows, hides snoozed and dismissed ones for good', async () => {
    const { page, browser } = suite;
    await page.goto(suite.server.url);
    const mars = row('Tobias Lindqvist', 'Mars Return');
    await mars.waitFor();
    await mars.getByRole('button', { name: 'Mark as contacted' }).click();
    await mars.locator('.outreach-badge.is-contacted').waitFor();
    assert.match(await mars.getAttribute('class'), /is-dimmed/);
    assert.equal(await mars.getByRole('button', { name: 'Mark as contacted' }).count(), 0);

    // Each row goes by its key (the same return found on another date may take its place).
    const keyOf = (locator) => locator.getAttribute('data-key');
    const byKey = (key) => panel().locator(`[data-key="${key}"]`);
    const solar = await keyOf(row('Linnea Holloway', 'Solar Return'));
    await byKey(solar).getByRole('button', { name: 'Snooze 7 days' }).click();
    await byKey(solar).waitFor({ state: 'detached' });
    const jupiterKey = await keyOf(row('Linnea Holloway', 'Transit Jupiter □ Natal Moon'));
    await byKey(jupiterKey).getByRole('button', { name: 'Close' }).click();
    await byKey(jupiterKey).waitFor({ state: 'detached' });
    await row('Giulia Ferrante', 'Planned follow-up').getByRole('button', { name: 'Close' }).click();
    await group('Giulia Ferrante').waitFor({ state: 'detached' });

    // A reload, a rescan and a restart bring none of them back.
    await suite.server.call('refreshAlerts');
    await page.reload();
    await group('Linnea Holloway').waitFor();
    const gone = async () => {
      for (const key of [solar, jupiterKey]) assert.equal(await byKey(key).count(), 0, key);
      assert.equal(await group('Giulia Ferrante').count(), 0);
    };
    await gone();
    await suite.server.stop();
    suite.server = await startServer(suite.home);
    await suite.browser.context.grantPermissions(['notifications'], { origin: suite.server.origin });
    await openWorkspace(page, suite.server);
    await group('Linnea Holloway').waitFor();
    await gone();
    await expectNoPageErrors(browser);
  });

  it('folds past rows under Past and notifies a transit due this week once a day', async () => {
    const { page, browser } = suite;
    const base = {
      birth_time: '12:00',
      birth_place: ISTANBUL.label,
      pick: ISTANBUL,
      email: 'x@example.com',
      phone: '555 0101',
    };
    await suite.server.call('addClient', { ...base, name: 'Pia Past', birth_date: birthdayIn(-12) });
    await suite.server.call('addClient', { ...base, name: 'Sol Soon', birth_date: birthdayIn(3) });
    await page.reload();
    await group('Sol Soon').waitFor();
    // Past rows are folded away until the toggle opens them.
    const toggle = group('Pia Past').locator('.outreach-past-toggle');
    assert.equal(await toggle.textContent(), '▸ Past (1)');
    assert.equal(await group('Pia Past').locator('.outreach-row.is-dimmed').count(), 0);
    await toggle.click();
    assert.equal(await toggle.textContent(), '▾ Past (1)');
    const past = group('Pia Past').locator('.outreach-row.is-dimmed');
    assert.match(await past.locator('.outreach-countdown').textContent(), /^\d+ days ago$/);
    assert.match(await past.locator('.outreach-profection').textContent(), /^· house \d+ \S+ · Lord of the Year \S+$/);

    // Sol Soon's birthday is within the week: one notification, not again on a reload.
    await page.waitForFunction(() => window.__notes.some((n) => n.body.startsWith('Sol Soon · ')));
    const first = await page.evaluate(() => window.__notes.filter((n) => n.body.startsWith('Sol Soon · ')));
    assert.equal(first.length, 1);
    assert.equal(first[0].title, 'Orbisk — Outreach Opportunity');
    assert.match(first[0].tag, /-\d{4}-\d{2}-\d{2}$/);
    // After the reload the page asks again; once that answer is in and the page has run
    // its handler, a second notification would have been made.
    const askedAgain = page.waitForResponse((response) => response.url().endsWith('/api/nearOpportunityNotifications'));
    await page.reload();
    await group('Sol Soon').waitFor();
    await (await askedAgain).finished();
    await page.evaluate(
      () =>
        new Promise((resolve) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = resolve;
          channel.port2.postMessage(0);
        }),
    );
    assert.equal(await page.evaluate(() => window.__notes.filter((n) => n.body.startsWith('Sol Soon · ')).length), 0);

    // The birthday's Reach Out: the composer with the Solar Return template, to the client.
    const birthday = page.locator('.upcoming-birthdays .upcoming-row', { hasText: 'Sol Soon' });
    await birthday.getByRole('button', { name: 'Reach Out' }).click();
    const composer = page.locator('[data-modal="composer"]');
    await composer.waitFor();
    // The template list arrives with the first composed text.
    await page.waitForFunction(() => document.querySelector('.composer-body')?.value.includes('Sol Soon'));
    assert.equal(await composer.locator('#composer-template').inputValue(), '3');
    assert.equal(await composer.locator('.composer-recipient').textContent(), 'Sol Soon <x@example.com>');
    await page.keyboard.press('Escape');
    await composer.waitFor({ state: 'detached' });
    await expectNoPageErrors(browser);
  });

  it('the header reads ⓘ, the booked chip, then "Proactive"; a failed talking-points call says "Error: "', async () => {
    const { page, server } = suite;
    await page.reload();
    await openWorkspace(page, server);
    await group('Linnea Holloway').waitFor();
    const side = await panel()
      .locator('.outreach-header-side > *')
      .evaluateAll((els) => els.map((e) => e.getAttribute('aria-label') ?? e.className));
    assert.equal(side[0], 'Information');
    assert.equal(side.at(-1), 'outreach-chip');
    assert.equal(await panel().locator('.outreach-chip').textContent(), 'Proactive Outreach Opportunities');
    if (side.length === 3) assert.equal(side[1], 'outreach-booked-chip');

    assert.ok((await server.call('setPreference', { key: 'orbisk-gemini-api-key', value: 'E2E-KEY' })).result);
    model.answer({ status: 500, body: 'oops' });
    const alert = page.waitForEvent('dialog');
    await row('Linnea Holloway', 'Transit Jupiter □ Natal Moon')
      .getByRole('button', { name: '✨ Talking points' })
      .click();
    // The first test's handler accepts it.
    assert.equal((await alert).message(), 'Error: API call failed.');
  });
});
