// Preferences go through the core: the page reads them at start-up and writes each at
// its moment; what it wrote is there again after `orbisk serve` restarts.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';
import { openBrowser, screenshot } from '../lib/browser.mjs';
import { requireCommands, startServer } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { openSettings, openWorkspace, PREFERENCE_COMMANDS, saveSettings } from '../lib/workspace.mjs';
import { readFileSync } from 'node:fs';

// The German table as shipped: the page must show exactly these texts after the switch.
const german = JSON.parse(readFileSync(new URL('../../../src/i18n/de.json', import.meta.url), 'utf8'));

describe('preferences through the page', () => {
  let home, server, browser, page;

  // A restart: the same data and config folders, a new process and token, a new tab.
  async function restart() {
    await browser.close();
    await server.stop();
    server = await startServer(home);
    browser = await openBrowser();
    page = await browser.newPage();
    await openWorkspace(page, server);
  }

  beforeEach(async () => {
    ({ home, server, browser, page } = await openSuite());
    await requireCommands(server, [...PREFERENCE_COMMANDS, 'aspectDefs']);
  });
  afterEach(async () => {
    await closeSuite({ home, server, browser });
    browser = server = home = undefined;
  });

  it('reads the stored preferences at start-up', async () => {
    const reply = await server.call('setPreference', { key: 'orbisk-astrologer-name', value: 'Astrologer Mira' });
    assert.ok(!reply.error, JSON.stringify(reply));
    await openWorkspace(page, server);
    const panel = await openSettings(page);
    assert.equal(await panel.getByPlaceholder('e.g. Astrologer Jane').inputValue(), 'Astrologer Mira');
  });

  it('switches the language at once, without a reload, and keeps it', async () => {
    await openWorkspace(page, server);
    await openSettings(page);
    await page.evaluate(() => {
      window.__sameDocument = true;
    });
    await page.getByTitle('Select Language').click();
    const menu = page.getByRole('menu');
    assert.equal(await menu.getByRole('menuitem').count(), 13);
    assert.equal(await menu.locator('.is-current').textContent(), 'English 🇺🇸');
    const written = page.waitForResponse((response) => response.url().endsWith('/api/setPreference'));
    await menu.getByRole('menuitem', { name: 'Deutsch 🇩🇪' }).click();
    await written;
    await page.getByTitle('Select Language').filter({ hasText: 'DE' }).waitFor();
    assert.equal(await page.getByRole('menu').count(), 0, 'the menu closes');
    assert.equal(await page.evaluate(() => window.__sameDocument), true, 'no reload');
    // Every text follows, and the open settings panel stays open, re-labelled.
    const sidebar = page.locator('.sidebar');
    await sidebar.getByText(german.noClientFound, { exact: true }).waitFor();
    await sidebar.getByRole('button', { name: `${german.all} (0)`, exact: true }).waitFor();
    await sidebar.getByRole('button', { name: german.aiSettingsBtn, exact: true }).waitFor();
    await page.locator('.settings-panel').getByText(german.houseSystemLabel, { exact: true }).waitFor();
    await page.getByRole('heading', { name: german.title }).waitFor();
    const stored = await server.call('getPreferences');
    assert.equal(stored.result['orbisk-lang'], 'de');

    await restart();
    await page.getByTitle('Select Language').filter({ hasText: 'DE' }).waitFor();
    await page.locator('.sidebar').getByText(german.noClientFound, { exact: true }).waitFor();
    await page.getByTitle('Select Language').click();
    assert.equal(await page.getByRole('menu').locator('.is-current').textContent(), 'Deutsch 🇩🇪');
  });

  it('stores every settings field on Save and shows them after a restart', async () => {
    await openWorkspace(page, server);
    let panel = await openSettings(page);
    await panel.getByPlaceholder('e.g. Astrologer Jane').fill('  Jane Starling  ');
    await panel.getByLabel('Invoices & Tax').check();
    await panel.getByRole('button', { name: 'Add tax rate' }).click();
    await panel.getByPlaceholder('Tax name (e.g. GST)').fill('GST');
    const rate = panel.locator('.tax-rate');
    await rate.fill('150');
    await panel.locator('.tax-rate-error', { hasText: 'A tax rate must be a number from 0 to 100.' }).waitFor();
    await rate.fill('5.5');
    await panel.getByLabel('Comp.').check();
    await panel.getByRole('combobox').first().selectOption('inclusive');
    await panel.getByPlaceholder('Business / tax number').fill(' TX-42 ');
    await panel.getByPlaceholder('Business address').fill('1 Orbit Lane\nLondon');
    await panel.getByLabel('Monthly revenue target').fill('2500');
    await panel.getByLabel('Currency').selectOption('€');
    await panel.locator('input[type="password"]').fill('  test-key-1234567890  ');
    await panel.locator('.model-settings select').selectOption('custom');
    await panel.getByPlaceholder('Enter custom model (e.g. gemini-3.5-flash)').fill('my-model');
    assert.equal(await saveSettings(page), 'API Key saved successfully!');

    const stored = (await server.call('getPreferences')).result;
    assert.equal(stored['orbisk-astrologer-name'], 'Jane Starling');
    assert.equal(stored['orbisk-gemini-model'], 'my-model');
    assert.equal(String(stored['orbisk-monthly-target'].amount), '2500');
    assert.equal(stored['orbisk-monthly-target'].currency, '€');
    assert.deepEqual(stored['orbisk-tax-config'], {
      enabled: true,
      mode: 'inclusive',
      components: [{ label: 'GST', rate: 5.5, compound: true }],
      taxNumber: 'TX-42',
      businessAddress: '1 Orbit Lane\nLondon',
    });
    assert.equal(stored['orbisk-gemini-api-key'].set, true);
    assert.ok(!JSON.stringify(stored).includes('test-key-1234567890'), 'the key never comes back in full');

    await restart();
    panel = await openSettings(page);
    assert.equal(await panel.getByPlaceholder('e.g. Astrologer Jane').inputValue(), 'Jane Starling');
    assert.equal(await panel.getByLabel('Invoices & Tax').isChecked(), true);
    assert.equal(await panel.getByPlaceholder('Tax name (e.g. GST)').inputValue(), 'GST');
    assert.equal(await panel.locator('.tax-rate').inputValue(), '5.5');
    assert.equal(await panel.getByLabel('Comp.').isChecked(), true);
    assert.equal(await panel.getByPlaceholder('Business / tax number').inputValue(), 'TX-42');
    assert.equal(await panel.getByLabel('Monthly revenue target').inputValue(), '2500');
    assert.equal(await panel.getByLabel('Currency').inputValue(), '€');
    assert.equal(await panel.getByPlaceholder('Enter custom model (e.g. gemini-3.5-flash)').inputValue(), 'my-model');
    assert.equal(await panel.locator('input[type="password"]').inputValue(), '', 'the stored key is not in the page');
    await screenshot(page, 'settings-saved-1280x800');
  });

  it('saves an empty monthly target as 0, shown as "0" after a restart', async () => {
    await openWorkspace(page, server);
    const panel = await openSettings(page);
    assert.equal(await panel.getByLabel('Monthly revenue target').inputValue(), '');
    await saveSettings(page);
    await restart();
    const reopened = await openSettings(page);
    assert.equal(await reopened.getByLabel('Monthly revenue target').inputValue(), '0');
  });

  it('stores the house system as soon as it changes', async () => {
    await openWorkspace(page, server);
    const panel = await openSettings(page);
    const written = page.waitForResponse((response) => response.url().endsWith('/api/setPreference'));
    await panel.getByLabel('House System').selectOption('koch');
    await written;
    await restart();
    const reopened = await openSettings(page);
    assert.equal(await reopened.getByLabel('House System').inputValue(), 'koch');
  });

  it('holds an orb typed as 20 to 15 and stores it at once', async () => {
    await openWorkspace(page, server);
    const panel = await openSettings(page);
    const square = panel.locator('.orb-row[data-aspect="square"]');
    const written = page.waitForResponse((response) => response.url().endsWith('/api/setPreference'));
    await square.locator('.orb-value').fill('20');
    await written;
    assert.equal(await square.locator('.orb-value').inputValue(), '15');
    const semisextile = panel.locator('.orb-row[data-aspect="semisextile"]');
    assert.equal(await semisextile.locator('.orb-value').isDisabled(), true, 'minor aspects start switched off');
    await restart();
    const reopened = await openSettings(page);
    assert.equal(await reopened.locator('.orb-row[data-aspect="square"] .orb-value').inputValue(), '15');
    const stored = (await server.call('getPreferences')).result['orbisk-aspect-orbs'];
    assert.deepEqual(stored.square, { orb: 15, enabled: true });
  });
});
