// Steps on the workspace page shared by the tests.
import assert from 'node:assert/strict';

// Loads the page from the address `orbisk serve` printed and waits until the page has
// asked for the stored preferences (and applied them, when the core answered).
export async function openWorkspace(page, server) {
  await page.goto(server.url);
  await page.locator('.workspace:not([data-preferences="pending"])').waitFor({ timeout: 30_000 });
}

// The commands the page needs for preferences.
export const PREFERENCE_COMMANDS = ['getPreferences', 'setPreference'];

export async function openSettings(page) {
  const panel = page.locator('.settings-panel');
  // The gear button, found by its toggle state so this works in every language.
  if (!(await panel.isVisible())) await page.locator('.sidebar-actions button[aria-expanded]').click();
  await panel.waitFor();
  return panel;
}

// Presses Save and accepts the confirmation alert, returning its text.
export async function saveSettings(page) {
  const dialog = page.waitForEvent('dialog');
  await page.locator('.settings-panel').getByRole('button', { name: 'Save', exact: true }).click();
  const alert = await dialog;
  const message = alert.message();
  await alert.accept();
  await page.locator('.settings-panel').waitFor({ state: 'detached' });
  return message;
}

// Picks a language from the menu and waits until its table is in place.
export async function chooseLanguage(page, menuLabel, code) {
  await page.getByTitle('Select Language').click();
  await page.getByRole('menu').getByRole('menuitem', { name: menuLabel }).click();
  await page.locator(`.workspace[lang="${code}"]`).waitFor();
}

export async function expectNoPageErrors(browser) {
  assert.deepEqual(browser.errors, [], 'the page raised errors');
}
