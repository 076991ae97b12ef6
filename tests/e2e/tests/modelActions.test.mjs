// The model actions of the sessions view against a real core and a local fake model
// service: the key check before anything else, the busy marker of the one session, the
// stored answer, the alert of a failure, and "✨ Suggest" filling the focus field.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startFakeModel, answerText } from '../lib/fakeModel.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { until } from '../lib/wait.mjs';
import { expectNoPageErrors, openSettings, openWorkspace } from '../lib/workspace.mjs';

const KEY = 'E2E-MODEL-KEY-4711';
const NAME = 'Model Client';

describe('model actions in the sessions view', () => {
  const suite = {};
  let fake;
  const alerts = [];

  before(async () => {
    fake = await startFakeModel();
    process.env.ORBISK_GEMINI_URL = fake.url;
    process.env.ORBISK_NO_KEYRING = '1';
    Object.assign(suite, await openSuite());
    await requireCommands(suite.server, ['askModel', 'logSession']);
    const client = await suite.server.call('addClient', {
      name: NAME,
      birth_date: '1988-06-21',
      birth_time: '09:15',
      birth_place: 'Izmir, Turkey',
      pick: {
        label: 'Izmir, Turkey',
        latitude: 38.41,
        longitude: 27.14,
        timezone: 'Europe/Istanbul',
        country: 'Turkey',
      },
    });
    const logged = await suite.server.call('logSession', {
      clientId: client.result.client.id,
      session_date: '2026-11-02',
      topic: 'Career',
      notes: 'Talked about the job',
      fee: '100',
    });
    assert.ok(logged.result, JSON.stringify(logged));
    suite.page.on('dialog', (dialog) => {
      alerts.push(dialog.message());
      void dialog.accept();
    });
    await openWorkspace(suite.page, suite.server);
    await suite.page.locator('.client-entry', { hasText: NAME }).click();
    await suite.page.locator('.session-entry', { hasText: 'Career' }).waitFor();
  });
  after(async () => {
    await closeSuite(suite);
    await fake?.stop();
    delete process.env.ORBISK_GEMINI_URL;
  });

  const button = (label) => suite.page.locator('.session-entry .session-model-buttons button', { hasText: label });

  it('asks for a key first and sends nothing without one', async () => {
    alerts.length = 0;
    await button('Get Summary').click();
    await until(() => alerts.length > 0);
    assert.deepEqual(alerts, ['Please enter your Google Gemini API key first under settings.']);
    assert.equal(fake.requests.length, 0);
  });

  it('uses the key and model typed in the settings before they are saved', async () => {
    const { page } = suite;
    const panel = await openSettings(page);
    await panel.locator('.model-settings input[type="password"]').fill('  TYPED-KEY-0815 ');
    await panel.locator('.model-settings select').selectOption('gemini-3.5-pro');
    alerts.length = 0;
    fake.answer(answerText('Summary with the typed key.'));
    await button('Get Summary').click();
    await page
      .locator('.session-model-text[data-kind="summary"]', { hasText: 'Summary with the typed key.' })
      .waitFor();
    assert.deepEqual(alerts, []);
    assert.equal(fake.requests.at(-1).key, 'TYPED-KEY-0815');
    assert.match(fake.requests.at(-1).url, /\/models\/gemini-3\.5-pro:generateContent/);
    // Nothing was stored: after a reload there is no key again.
    await page.reload();
    await openWorkspace(page, suite.server);
    await page.locator('.client-entry', { hasText: NAME }).click();
    await page.locator('.session-entry', { hasText: 'Career' }).waitFor();
    alerts.length = 0;
    const asked = fake.requests.length;
    await button('Get Roadmap').click();
    await until(() => alerts.length > 0);
    assert.deepEqual(alerts, ['Please enter your Google Gemini API key first under settings.']);
    assert.equal(fake.requests.length, asked);
  });

  it("disables the session's three buttons while asking, then shows the stored summary", async () => {
    assert.ok((await suite.server.call('setPreference', { key: 'orbisk-gemini-api-key', value: KEY })).result);
    fake.answer(answerText('Client discussed leaving the job.'));
    const release = fake.hold();
    await button('Get Summary').click();
    await button('Summarizing...').waitFor();
    for (const label of ['Summarizing...', 'Get Roadmap', 'Get Insights'])
      assert.equal(await button(label).isDisabled(), true, label);
    release();
    await suite.page
      .locator('.session-model-text[data-kind="summary"]', { hasText: 'Client discussed leaving the job.' })
      .waitFor();
    assert.equal(await button('Get Summary').isDisabled(), false);
    const sent = fake.requests.at(-1);
    assert.equal(sent.key, KEY);
    assert.ok(!sent.url.includes(KEY), sent.url);
    assert.match(
      sent.body.contents[0].parts[0].text,
      /^CLIENT: Model Client\nBIRTH DATA: 1988-06-21 09:15:00, Izmir, Turkey\n/,
    );
  });

  it('alerts a failure with its prefix and keeps what was stored', async () => {
    alerts.length = 0;
    fake.answer({ status: 400, body: { error: { code: 400, message: 'API key not valid.' } } });
    await button('Get Roadmap').click();
    await until(() => alerts.length > 0);
    assert.deepEqual(alerts, ['AI analysis error: API call failed. (Gemini API: API key not valid.)']);
    assert.equal(await suite.page.locator('.session-model-text[data-kind="suggestions"]').count(), 0);
    await suite.page.locator('.session-model-text[data-kind="summary"]', { hasText: 'Client discussed' }).waitFor();
    assert.equal(await button('Get Roadmap').isDisabled(), false);
  });

  it('"✨ Suggest" needs a note, then fills the focus field without saving', async () => {
    const form = suite.page.locator('form.session-form');
    alerts.length = 0;
    await form.getByRole('button', { name: '✨ Suggest' }).click();
    await until(() => alerts.length > 0);
    assert.deepEqual(alerts, ['Add a session note first.']);

    fake.answer(answerText('  "Revisit the career question"  '));
    await form.locator('textarea[name="notes"]').fill('Felt stuck at work');
    await form.getByRole('button', { name: '✨ Suggest' }).click();
    await suite.page.waitForFunction(
      () => document.querySelector('textarea[name="next_session_focus"]')?.value === 'Revisit the career question',
    );
    assert.equal(await suite.page.locator('.session-entry').count(), 1); // nothing saved
    await expectNoPageErrors(suite.browser);
  });
});
