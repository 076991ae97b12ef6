// Details a user sees in the forms and when things go wrong: the currency options, the
// 24-hour birth time, one style for every field, the keyring note, and the message shown
// when the practice cannot be opened.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { readFileSync } from 'node:fs';
import { openBrowser, screenshot } from '../lib/browser.mjs';
import { makeHome, startServer } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { chooseLanguage, openSettings, openWorkspace } from '../lib/workspace.mjs';

const german = JSON.parse(readFileSync(new URL('../../../src/i18n/de.json', import.meta.url), 'utf8'));
const english = JSON.parse(readFileSync(new URL('../../../src/i18n/en.json', import.meta.url), 'utf8'));

describe('form details', () => {
  let home, server, browser, page;
  before(async () => {
    ({ home, server, browser, page } = await openSuite());
    const reply = await server.call('addClient', {
      name: 'Time Client',
      birth_date: '1990-05-17',
      birth_time: '14:30',
      birth_place: 'Istanbul',
    });
    assert.ok(!reply.error, JSON.stringify(reply));
  });
  after(() => closeSuite({ home, server, browser }));

  it('every currency drop-down reads "$ · USD"', async () => {
    await openWorkspace(page, server);
    await page.locator('.client-entry', { hasText: 'Time Client' }).click();
    const sessionCurrency = page.locator('form.session-form select[name="currency"]');
    await sessionCurrency.waitFor();
    const panel = await openSettings(page);
    for (const select of [
      sessionCurrency,
      panel.locator('select').filter({ has: page.locator('option[value="C$"]') }),
    ]) {
      const options = await select.locator('option').allTextContents();
      assert.equal(options.length, 18);
      assert.equal(options[0], '$ · USD');
      assert.equal(options[17], 'zł · PLN');
    }
  });

  it('birth time on the 24-hour clock, and every field in one style', async () => {
    await openWorkspace(page, server);
    await page.locator('.sidebar').getByRole('button', { name: 'New Client Card' }).click();
    const dialog = page.getByRole('dialog');
    const time = dialog.locator('#client-birth-time');
    assert.equal(await time.getAttribute('placeholder'), '00:00');
    for (const [typed, shown] of [
      ['930', '09:30'],
      ['9:05', '09:05'],
      ['14.30', '14:30'],
      ['2359', '23:59'],
      ['24:00', '24:00'],
    ]) {
      await time.fill(typed);
      await dialog.locator('#client-name').focus(); // leaving the field tidies it
      assert.equal(await time.inputValue(), shown, typed);
    }
    assert.equal(await time.getAttribute('aria-invalid'), 'true', '24:00 is not a time of day');
    await time.fill('14:30');
    assert.equal(await time.getAttribute('aria-invalid'), null);

    const look = (selector) =>
      dialog.locator(selector).evaluate((element) => {
        const style = getComputedStyle(element);
        return [
          style.borderTopColor,
          style.borderTopWidth,
          style.paddingLeft,
          style.borderTopLeftRadius,
          style.backgroundColor,
          style.width,
        ];
      });
    const name = await look('#client-name');
    for (const id of ['#client-birth-time', '#client-email', '#client-phone'])
      assert.deepEqual(await look(id), name, id);
    await screenshot(page, 'client-form-fields');
    await page.keyboard.press('Escape');

    // An existing client's time shows as stored, without AM/PM.
    await page.locator('.client-entry', { hasText: 'Time Client' }).click();
    await page.locator('.client-card-actions').getByRole('button', { name: english.editClient, exact: true }).click();
    assert.equal(await page.getByRole('dialog').locator('#client-birth-time').inputValue(), '14:30');
    await page.keyboard.press('Escape');
  });

  it('the keyring note comes from the string table and reads as a hint, not a warning', async () => {
    const prefs = await server.call('getPreferences');
    const keyring = prefs.result?.keyring?.available;
    await openWorkspace(page, server);
    await chooseLanguage(page, 'Deutsch 🇩🇪', 'de');
    const panel = await openSettings(page);
    const note = panel.getByText(german.keyringMissingNote, { exact: true });
    if (keyring) {
      assert.equal(await note.count(), 0, 'no note while a keyring keeps the key');
      return;
    }
    await note.waitFor();
    const colour = await note.evaluate((element) => getComputedStyle(element).color);
    const red = await page.evaluate(() => {
      const probe = document.createElement('span');
      probe.style.color = 'var(--alert-red)';
      document.body.append(probe);
      const value = getComputedStyle(probe).color;
      probe.remove();
      return value;
    });
    assert.notEqual(colour, red);
    // Right under the key field it describes.
    const field = panel.locator('input[type="password"]');
    assert.equal(await field.getAttribute('aria-describedby'), 'keyring-note');
    await chooseLanguage(page, 'English 🇺🇸', 'en');
  });
});

describe('a practice that cannot be opened', () => {
  it('says so, with the reason and where the log is, instead of an empty workspace', async () => {
    const home = makeHome();
    process.env.ORBISK_DATABASE_URL = 'host=/nonexistent/orbisk port=5432 user=orbisk';
    let server, browser;
    try {
      server = await startServer(home);
      browser = await openBrowser();
      const page = await browser.newPage();
      await openWorkspace(page, server);
      const problem = page.getByRole('alert').filter({ hasText: english.databaseProblemTitle });
      await problem.waitFor();
      const text = await problem.textContent();
      assert.ok(text.includes('The database could not be opened: '), text);
      assert.ok(text.includes(`${home.dataDir}/orbisk.log`), text);
      await screenshot(page, 'database-problem');
    } finally {
      delete process.env.ORBISK_DATABASE_URL;
      await browser?.close();
      await server?.stop();
      home.remove();
    }
  });
});
