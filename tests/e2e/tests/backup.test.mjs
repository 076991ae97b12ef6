// The sidebar's backup actions in the page: demo data, export as a download, a wipe by
// importing an empty backup, a refused file that changes nothing, and the first export
// imported again bringing back the same clients.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { until } from '../lib/wait.mjs';
import { expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';

// Asked with no arguments: loadSampleData would load the demo data, so the button tells.
const NEEDED = ['exportBackup', 'restoreBackup'];

describe('backup, restore and demo data', () => {
  const suite = {};
  before(async () => {
    Object.assign(suite, await openSuite());
    await requireCommands(suite.server, NEEDED);
  });
  after(() => closeSuite(suite));

  it('loads demo data, exports, wipes, refuses a broken file and restores', async () => {
    const { page, server, browser } = suite;
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void dialog.accept();
    });
    await openWorkspace(page, server);
    const entries = page.locator('.client-entry');
    const importFile = (text, name = 'backup.json') =>
      page
        .locator('input[data-testid="import-backup"]')
        .setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
    // The message of the count-th dialog, once it has come.
    const nextAlert = async (count) => {
      await until(() => dialogs.length >= count);
      return dialogs[count - 1];
    };

    await page.getByRole('button', { name: 'Load Demo Data' }).click();
    await entries.nth(2).waitFor();
    assert.equal(await nextAlert(1), 'Demo data loaded! Your local database is ready.');
    assert.equal(await entries.count(), 3);
    const demoTexts = await entries.allTextContents();

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Export' }).click(),
    ]);
    assert.match(download.suggestedFilename(), /^orbisk-backup-\d{4}-\d{2}-\d{2}\.json$/);
    const exported = await readFile(await download.path(), 'utf8');
    const doc = JSON.parse(exported);
    assert.deepEqual(Object.keys(doc), ['exportedAt', 'version', 'clients', 'sessions', 'alerts', 'packages']);
    assert.equal(doc.clients.length, 3);
    assert.equal(doc.sessions.length, 4);

    // An empty backup wipes the practice, after the confirmation.
    await importFile(JSON.stringify({ clients: [], sessions: [], packages: [] }, null, 2));
    assert.equal(await nextAlert(3), 'Backup loaded successfully!');
    assert.equal(dialogs[1], 'All existing data will be wiped and replaced with the backup. Do you want to proceed?');
    await page.getByRole('button', { name: 'Load Demo Data' }).waitFor();
    assert.equal(await entries.count(), 0);

    // A truncated file is refused, saying why, and nothing changes.
    await importFile(exported.slice(0, exported.length / 2));
    const refusal = await nextAlert(4); // before any confirmation
    assert.ok(refusal.startsWith('The backup was not restored and your data is unchanged: '), refusal);
    assert.equal(await entries.count(), 0);

    await importFile(exported);
    assert.equal(await nextAlert(6), 'Backup loaded successfully!');
    await entries.nth(2).waitFor();
    assert.deepEqual(await entries.allTextContents(), demoTexts);
    await expectNoPageErrors(browser);
  });
});
