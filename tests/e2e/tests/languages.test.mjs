// The thirteen interface languages in the browser: each one picked from the language
// menu relabels the dashboard, the settings panel and the calendar from its own tables, without text
// cut off or pushed out of its area (long German and Russian labels), and leaves a
// screenshot of both views to look at (Thai, Devanagari and CJK glyphs, no tofu boxes).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';

const tablesDir = new URL('../../../src/i18n/', import.meta.url);
const readJson = (name) => JSON.parse(readFileSync(new URL(name, tablesDir), 'utf8'));
const { languages } = readJson('languages.json');

// Controls whose text does not fit their box, or that reach outside the sidebar or main area.
function layoutProblems() {
  const found = [];
  if (document.documentElement.scrollWidth > window.innerWidth) found.push('the page scrolls sideways');
  for (const element of document.querySelectorAll(
    'button, label, input, select, h1, h2, h3, .stat-card, .status-badge',
  )) {
    const box = element.getBoundingClientRect();
    if (box.width === 0 || element.closest('.scroll-to-top, .language-list')) continue;
    if (
      element.scrollWidth > element.clientWidth + 1 &&
      ['BUTTON', 'LABEL', 'H1', 'H2', 'H3'].includes(element.tagName)
    ) {
      found.push(`text cut: ${element.textContent.trim()}`);
    }
    const container = element.closest('.sidebar, .main-area');
    if (container) {
      const outer = container.getBoundingClientRect();
      if (box.left < outer.left - 1 || box.right > outer.right + 1)
        found.push(`outside its area: ${element.outerHTML.slice(0, 80)}`);
    }
  }
  return found;
}

describe('interface languages', () => {
  let home, server, browser, page;
  before(async () => ({ home, server, browser, page } = await openSuite()));
  after(() => closeSuite({ home, server, browser }));

  it('the language menu shows every label whole, flags included', async () => {
    await openWorkspace(page, server);
    await page.locator('.language-button').click();
    const cut = await page
      .locator('.language-list button')
      .evaluateAll((buttons) =>
        buttons.filter((b) => b.scrollWidth > b.clientWidth + 1).map((b) => b.textContent.trim()),
      );
    assert.deepEqual(cut, []);
    await page.locator('.language-button').click();
  });

  for (const language of languages) {
    it(`${language.code}: dashboard and settings in ${language.modelName}`, async () => {
      const table = readJson(`${language.code}.json`);
      await openWorkspace(page, server);
      await page.locator('.language-button').click();
      await page.getByRole('menuitem', { name: language.menuLabel, exact: true }).click();
      await page.locator('.language-button').getByText(language.code.toUpperCase(), { exact: true }).waitFor();
      // The table itself is fetched when the language is picked; its texts replace the English ones.
      await page.getByRole('button', { name: table.aiSettingsBtn, exact: true }).waitFor();
      await page.getByText(table.registeredClients, { exact: true }).first().waitFor();
      // The sidebar calendar is headed by the language's own weekday names and month name.
      const weekdays = await page.locator('.calendar-weekday').allTextContents();
      assert.deepEqual(weekdays, language.weekdaysShort, `${language.code} weekdays`);
      const month = await page.getByTestId('calendar-month').textContent();
      assert.ok(language.months.includes(month.replace(/ \d+$/, '')), `${language.code} month: ${month}`);
      await screenshot(page, `language-${language.code}-dashboard`);
      assert.deepEqual(await page.evaluate(layoutProblems), [], `${language.code} dashboard`);

      await page.getByRole('button', { name: table.aiSettingsBtn, exact: true }).click();
      const panel = page.locator('.settings-panel');
      await panel.getByText(table.houseSystemLabel, { exact: true }).first().waitFor();
      await screenshot(page, `language-${language.code}-settings`);
      assert.deepEqual(await page.evaluate(layoutProblems), [], `${language.code} settings`);
    });
  }

  it('raised no page errors', () => expectNoPageErrors(browser));
});
