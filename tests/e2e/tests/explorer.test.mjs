// The explorer and the referrals report on the demo data: the two tabs, sorting by the
// column headers (aria-sort), the search, "Copy as CSV" with its "Copied!", the CSV file's
// bytes (byte-order mark first); the Import button reached and opened by the keyboard.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';

const NEEDED = ['explorerRows', 'referralReport', 'buildCsv'];

describe('explorer and referrals', () => {
  const suite = {};
  before(async () => {
    Object.assign(suite, await openSuite());
    await requireCommands(suite.server, NEEDED);
  });
  after(() => closeSuite(suite));

  it('sorts, searches, copies and downloads the tables', async () => {
    const { page, server, browser } = suite;
    page.on('dialog', (dialog) => void dialog.accept());
    await openWorkspace(page, server);
    await page.getByRole('button', { name: 'Load Demo Data' }).click();
    await page.locator('.client-entry').nth(2).waitFor();

    await page.getByRole('button', { name: /Registered Clients/ }).click();
    const dialog = page.getByRole('dialog');
    const rows = dialog.locator('tbody tr[aria-rowindex]');
    const settled = () => dialog.locator('table[aria-busy="false"]').waitFor();
    const firstCells = () => rows.evaluateAll((trs) => trs.map((tr) => tr.cells[0].textContent));
    await rows.nth(2).waitFor();
    const byName = await firstCells();
    assert.equal(byName.length, 3);
    assert.deepEqual(
      [...byName].sort((a, b) => a.localeCompare(b, 'en', { numeric: true })),
      byName,
    );
    assert.equal(
      await dialog.getByRole('columnheader', { name: /Name Surname/ }).getAttribute('aria-sort'),
      'ascending',
    );

    // "Sessions" twice: ascending, then descending, the arrow following.
    const sessionsHeader = dialog.getByRole('columnheader', { name: /^Sessions/ });
    const sessionCounts = () => rows.evaluateAll((trs) => trs.map((tr) => Number(tr.cells[10].textContent)));
    await sessionsHeader.getByRole('button').click();
    await page.waitForFunction(() =>
      document.querySelector('th[aria-sort="ascending"]')?.textContent?.startsWith('Sessions'),
    );
    await settled();
    const ascending = await sessionCounts();
    assert.deepEqual(
      ascending,
      [...ascending].sort((a, b) => a - b),
    );
    await sessionsHeader.getByRole('button').click();
    await page.waitForFunction(() => document.querySelector('th[aria-sort="descending"]')?.textContent?.includes('▼'));
    await settled();
    const descending = await sessionCounts();
    assert.deepEqual(
      descending,
      [...descending].sort((a, b) => b - a),
    );

    // The search keeps the rows holding the text in any searched column.
    const target = byName[1];
    await dialog.getByPlaceholder('Search client name...').fill(`  ${target.toUpperCase()} `);
    await page.waitForFunction((name) => {
      const cells = [...document.querySelectorAll('tbody tr[aria-rowindex] td:first-child')];
      return cells.length === 1 && cells[0].textContent === name;
    }, target);

    await dialog.getByRole('button', { name: 'Copy as CSV' }).click();
    await dialog.getByRole('button', { name: 'Copied!' }).waitFor();
    await dialog.getByRole('button', { name: 'Copy as CSV' }).waitFor({ timeout: 4000 });

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      dialog.getByRole('button', { name: 'Download CSV' }).click(),
    ]);
    assert.match(download.suggestedFilename(), /^orbisk_clients_\d{4}-\d{2}-\d{2}\.csv$/);
    const bytes = await readFile(await download.path());
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const lines = bytes.subarray(3).toString('utf8').split('\n');
    assert.ok(lines[0].startsWith('Name Surname *,Status,'), lines[0]);
    assert.equal(lines.length, 2);
    assert.ok(lines[1].startsWith(target), lines[1]);

    // The Sessions tab: the search cleared, newest first.
    await dialog.getByRole('tab', { name: /Sessions/ }).click();
    await rows.nth(3).waitFor();
    assert.equal(await dialog.getByPlaceholder('Search client name...').inputValue(), '');
    assert.equal(await dialog.getByRole('columnheader', { name: /Date/ }).getAttribute('aria-sort'), 'descending');
    assert.equal(await rows.count(), 4);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: /Referrals/ }).click();
    const referrals = page.getByRole('dialog', { name: 'Referrals & Word of Mouth' });
    await referrals.getByText('Where clients come from').waitFor();
    await page.keyboard.press('Escape');
    await referrals.waitFor({ state: 'detached' });

    // Import by keyboard: focus the button, Enter opens the file picker. The wait starts before
    // the focus: it asks the browser to hand file choosers to the test, and a key sent in the
    // same breath can reach the page before that request does, when the chooser goes unseen.
    const importButton = page.getByRole('button', { name: 'Import' });
    const chooser = page.waitForEvent('filechooser');
    await importButton.focus();
    await page.keyboard.press('Enter');
    assert.ok(await chooser);
    await expectNoPageErrors(browser);
  });
});
