// Clients end to end: the new-client form with the place search, the sidebar entry,
// edit, status, tag filter, delete, a hostile name, and the birth-place review — against
// a real `orbisk serve` whose geocoding service is a local stand-in.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { startFakeGeocoder } from '../lib/fakeGeocoder.mjs';
import { requireCommands } from '../lib/orbiskServer.mjs';
import { PARIS } from '../lib/picks.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { settled } from '../lib/wait.mjs';
import { chooseLanguage, openSettings, openWorkspace } from '../lib/workspace.mjs';

const CLIENT_COMMANDS = ['sidebarClients', 'addClient', 'updateClient', 'searchPlaces', 'birthPlaceReview'];

describe('clients and birth places', () => {
  let home, server, browser, page, geocoder;
  before(async () => {
    geocoder = await startFakeGeocoder();
    process.env.ORBISK_GEOCODING_URL = geocoder.url; // read by the server this file starts
    ({ home, server, browser, page } = await openSuite({ clipboard: true }));
    await requireCommands(server, CLIENT_COMMANDS);
  });
  after(async () => {
    await closeSuite({ home, server, browser });
    await geocoder?.stop();
  });

  const sidebar = () => page.locator('.sidebar');
  // Accepts the next alert or question as soon as it shows (it may show while the click
  // that caused it is still in progress) and resolves with its text.
  const nextDialog = () =>
    new Promise((resolve) =>
      page.once('dialog', (dialog) => {
        resolve(dialog.message());
        void dialog.accept();
      }),
    );
  const entry = (name) => sidebar().locator('.client-entry', { hasText: name });

  async function fillNewClient({ name, date, time, placeTyped }) {
    await sidebar().getByRole('button', { name: 'New Client Card' }).click();
    const modal = page.getByRole('dialog');
    await modal.getByText('New Astrological Client Card').waitFor();
    await modal.getByPlaceholder('e.g. Jane Smith').fill(name);
    await modal.getByLabel('Birth Date *').fill(date);
    await modal.getByLabel('Birth Time (00:00) *').fill(time);
    await modal.getByPlaceholder('Start typing a city…').fill(placeTyped);
    return modal;
  }

  it('adds a client by picking a searched place, then edits, re-statuses, filters and deletes it', async () => {
    await openWorkspace(page, server);

    // Mandatory fields first.
    await sidebar().getByRole('button', { name: 'New Client Card' }).click();
    const empty = page.getByRole('dialog');
    const alert = nextDialog();
    await empty.getByRole('button', { name: 'Save Client' }).click();
    assert.equal(await alert, 'Please fill in all mandatory (*) fields.');
    await empty.getByRole('button', { name: 'Cancel' }).click();

    const modal = await fillNewClient({ name: 'Ada Lovelace', date: '1815-12-10', time: '13:45', placeTyped: 'Lo' });
    // Before a pick: the hint; after 300 ms: the results.
    await modal.getByText('Pick your exact city from the list so the houses & timezone are correct').waitFor();
    const row = modal.getByRole('option', { name: /London, England, United Kingdom/ });
    await row.waitFor();
    assert.ok((await row.textContent()).includes('🇬🇧'));
    assert.ok((await row.textContent()).includes('51.51, -0.13 · Europe/London · 8,961,989'));
    assert.deepEqual(geocoder.queries.at(-1), { name: 'Lo', count: '8', language: 'en', format: 'json' });
    await row.click();
    assert.equal(await modal.getByPlaceholder('Start typing a city…').inputValue(), 'London, England, United Kingdom');
    await modal.getByText('London, England, United Kingdom · 51.51, -0.13 · Europe/London').waitFor();

    await modal.getByPlaceholder('e.g. jane@example.com').fill('ada@example.com');
    const tags = modal.getByPlaceholder('Add a tag, press Enter');
    await tags.fill('VIP');
    await tags.press('Enter');
    await modal.locator('.tag-input input').fill('Career,');
    await modal.locator('.tag-input input').press(',');
    await modal.getByRole('button', { name: 'Remove VIP' }).waitFor();
    await modal.getByRole('button', { name: 'Save Client' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    // The sidebar entry.
    const ada = entry('Ada Lovelace');
    await ada.waitFor();
    assert.ok((await ada.textContent()).includes('Dec 10, 1815'));
    await ada.getByText('London, England, United Kingdom').waitFor();
    await ada.locator('.tag-chip', { hasText: 'VIP' }).waitFor();
    await ada.getByText('Active', { exact: true }).waitFor();

    // The card, then an edit that leaves the place alone.
    await ada.click();
    const card = page.locator('.client-card');
    await card.getByText('Birth Date: December 10, 1815').waitFor();
    await card.getByText('Birth Time: 13:45:00').waitFor();
    await card.getByRole('button', { name: 'Edit', exact: true }).click();
    const edit = page.getByRole('dialog');
    await edit.getByText('Edit Client Card').waitFor();
    assert.equal(await edit.getByLabel('Birth Time (00:00) *').inputValue(), '13:45');
    await edit.getByPlaceholder('e.g. Jane Smith').fill('Ada King');
    await edit.getByRole('button', { name: 'Save Changes' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await card.locator('h2', { hasText: 'Ada King' }).waitFor();
    const stored = (await server.call('loadWorkspaceData')).result.clients[0];
    assert.equal(stored.timezone, 'Europe/London');
    assert.equal(stored.country, 'United Kingdom');

    // Status, and the envelope of a passive client with an e-mail address.
    await card.getByRole('button', { name: 'Change Status' }).click();
    await card.getByText('Passive Client').waitFor();
    await entry('Ada King').getByRole('button', { name: 'Re-engage Email' }).waitFor();

    // A tag on the card filters the sidebar.
    await fillNewClient({ name: 'Bea', date: '1990-01-01', time: '08:00', placeTyped: 'Paris, France' });
    await page.getByRole('dialog').getByRole('button', { name: 'Save Client' }).click();
    await entry('Bea').waitFor();
    await card.getByRole('button', { name: 'Career' }).click();
    await entry('Bea').waitFor({ state: 'detached' });
    await entry('Ada King').waitFor();
    await sidebar().locator('select.tag-filter').selectOption('');
    await entry('Bea').waitFor();

    // Search.
    await sidebar().getByRole('searchbox').fill('par');
    await entry('Ada King').waitFor({ state: 'detached' });
    await sidebar().getByRole('searchbox').fill('');

    // Delete after the exact question.
    const question = nextDialog();
    await card.getByRole('button', { name: 'Delete Card' }).click();
    assert.equal(
      await question,
      'Ada King Are you sure you want to delete this client and ALL their session history? This action cannot be undone!',
    );
    await entry('Ada King').waitFor({ state: 'detached' });
    await page.locator('.client-card').waitFor({ state: 'detached' });
    await screenshot(page, 'clients-after-delete');
  });

  it('an open card never scrolls the page; deleting it asks nothing more about the client', async () => {
    const added = await server.call('addClient', {
      name: 'Card Fit',
      birth_date: '1990-01-01',
      birth_time: '08:00',
      birth_place: 'Paris, France',
      pick: PARIS,
    });
    const id = added.result.client.id;
    await server.call('sellPackage', {
      clientId: id,
      name: 'Three Pack',
      sessions: '3',
      price: '300',
      currency: '$',
      purchased_at: '2026-01-05',
    });
    await server.call('logSession', {
      clientId: id,
      session_date: '2026-01-06',
      topic: 'First look',
      fee: '100',
      currency: '$',
      notes: 'n',
    });
    await openWorkspace(page, server);
    await entry('Card Fit').click();
    const card = page.locator('.client-card');
    await card.locator('.chart-wheel table').waitFor({ state: 'attached' });
    await card.locator('.package-card').waitFor();
    await card.locator('.session-entry').waitFor();

    // The page is as tall as the window: only the main area and the sidebar list scroll.
    const size = await page.evaluate(() => ({ page: document.documentElement.scrollHeight, window: innerHeight }));
    assert.ok(size.page <= size.window, JSON.stringify(size));
    await page.locator('.sidebar-header').hover();
    await page.mouse.wheel(0, 400);
    await settled(page);
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'the wheel over the sidebar moved the page');

    const errors = [];
    const onConsole = (message) => {
      if (message.type() === 'error') errors.push(message.text());
    };
    page.on('console', onConsole);
    const question = nextDialog();
    await card.getByRole('button', { name: 'Delete Card' }).click();
    await question;
    await card.waitFor({ state: 'detached' });
    await page.locator('.stat-card').first().waitFor();
    await settled(page);
    page.off('console', onConsole);
    assert.deepEqual(errors, []);
  });

  it('card action row: the order, the tooltips, and "Re-engage Email" only with an e-mail address', async () => {
    const base = { birth_date: '1990-01-01', birth_time: '08:00', birth_place: 'Paris, France', pick: PARIS };
    await server.call('addClient', { ...base, name: 'Row Mail', email: 'row@example.com' });
    await server.call('addClient', { ...base, name: 'Row Plain' });
    await server.call('addClient', { ...base, name: `Row ${'Longname-'.repeat(12)}Ende` });
    await openWorkspace(page, server);
    // The header keeps one alignment whatever the name's length: its rows start at the
    // same left edge for a short and a very long name.
    const leftEdges = async (name) => {
      await entry(name).click();
      await page.locator('.client-card h2', { hasText: name }).waitFor();
      return Promise.all(
        ['.client-card-title', '.client-card-facts', '.client-card-actions'].map(async (selector) =>
          Math.round((await page.locator(selector).boundingBox()).x),
        ),
      );
    };
    const short = await leftEdges('Row Plain');
    assert.equal(new Set(short).size, 1, `rows start at ${short}`);
    assert.deepEqual(await leftEdges('Ende'), short);
    const actions = page.locator('.client-card-actions button');
    const rowOf = async () =>
      Promise.all(
        (await actions.all()).map(async (b) => [(await b.innerText()).trim(), await b.getAttribute('title')]),
      );

    await entry('Row Mail').click();
    await page.locator('.client-card h2', { hasText: 'Row Mail' }).waitFor();
    assert.deepEqual(await rowOf(), [
      ['Copy Birth Data', null],
      ['Edit', null],
      ['Journey', 'Client Journey'],
      ['Charts', null],
      ['Re-engage Email', null],
      ['Change Status', 'Change Active/Passive Status'],
      ['', 'Delete Card'],
    ]);
    await entry('Row Plain').click();
    await page.locator('.client-card h2', { hasText: 'Row Plain' }).waitFor();
    assert.deepEqual(
      (await rowOf()).map(([text]) => text),
      ['Copy Birth Data', 'Edit', 'Journey', 'Charts', 'Change Status', ''],
    );

    const cardButton = (name) => page.locator('.client-card-actions').getByRole('button', { name });
    for (const name of ['Journey', 'Charts']) assert.equal(await cardButton(name).isDisabled(), false, name);
    await chooseLanguage(page, 'Türkçe 🇹🇷', 'tr');
    assert.deepEqual(
      (await rowOf()).slice(-2).map(([, title]) => title),
      ['Aktif/Pasif Durumunu Değiştir', 'Kartı Sil'],
    );
    await chooseLanguage(page, 'English 🇺🇸', 'en');
  });

  it('modals: widths, enlarging and the backdrop as the modal table gives them', async () => {
    await server.call('addClient', {
      name: 'Modal Mia',
      birth_date: '1990-01-01',
      birth_time: '08:00',
      birth_place: 'Paris, France',
      pick: PARIS,
    });
    await openWorkspace(page, server);
    const dialog = page.getByRole('dialog');
    const width = async () => Math.round((await dialog.boundingBox()).width);

    // The client form: 672 px, enlargeable, closed by its backdrop.
    await sidebar().getByRole('button', { name: 'New Client Card' }).click();
    assert.equal(await width(), 672);
    await dialog.getByRole('button', { name: 'Enlarge' }).click();
    assert.ok((await width()) > 1000, 'enlarged to most of the window');
    await page.mouse.click(5, 5); // the backdrop
    await dialog.waitFor({ state: 'detached' });

    // Keyboard: named by its title, focus on its first field, Tab stays inside, Escape closes.
    const opener = sidebar().getByRole('button', { name: 'New Client Card' });
    await opener.click();
    await page.getByRole('dialog', { name: 'New Astrological Client Card' }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'client-name');
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press('Tab');
      assert.ok(
        await page.evaluate(() => !!document.activeElement?.closest('[role=dialog]')),
        `Tab ${i + 1} left the dialog`,
      );
    }
    await page.keyboard.press('Shift+Tab');
    assert.ok(await page.evaluate(() => !!document.activeElement?.closest('[role=dialog]')));
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.ok(await opener.evaluate((button) => button === document.activeElement), 'focus back on the opener');

    // The sell form: 448 px, 768 px enlarged, the client's name under its title.
    await entry('Modal Mia').click();
    await page.getByRole('button', { name: 'Sell Package' }).click();
    assert.equal(await width(), 448);
    await dialog.locator('.modal-subtitle', { hasText: 'Modal Mia' }).waitFor();
    await dialog.getByRole('button', { name: 'Enlarge' }).click();
    assert.equal(await width(), 768);
    await dialog.getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'detached' });

    // The birth-place review: 768 px, closed by "Close".
    const panel = await openSettings(page);
    await panel.getByRole('button', { name: 'Review Birth Places' }).click();
    assert.equal(await width(), 768);
    await dialog.getByRole('button', { name: 'Close', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  });

  it('place search: nothing under 2 characters, and a late answer to older text is dropped', async () => {
    await openWorkspace(page, server);
    await sidebar().getByRole('button', { name: 'New Client Card' }).click();
    const field = page.getByRole('dialog').getByPlaceholder('Start typing a city…');
    const asked = geocoder.queries.length;
    // An absence has no event to wait for: the page's clock is moved past its pause
    // before it asks, and the page's own work is let run before looking.
    const pageTasksDone = () =>
      page.evaluate(
        () =>
          new Promise((resolve) => {
            const channel = new MessageChannel();
            channel.port1.onmessage = resolve;
            channel.port2.postMessage(0);
          }),
      );
    await page.clock.install();
    await field.fill('L');
    await pageTasksDone();
    await page.clock.runFor(2000);
    await pageTasksDone();
    assert.equal(await field.getAttribute('aria-expanded'), 'false', 'one character opens no list');
    await page.clock.resume();
    // Held, the answer to "Lo" comes only after the list for "Los" is shown.
    const releaseLo = geocoder.hold('Lo');
    await field.fill('Lo');
    await geocoder.queried('Lo', asked);
    assert.deepEqual(
      geocoder.queries.slice(asked).map((q) => q.name),
      ['Lo'],
      'one character asks nothing',
    );
    await field.fill('Los');
    await page.getByRole('option', { name: /Los Angeles/ }).waitFor();
    const loAnswered = page.waitForResponse(
      (response) =>
        response.url().endsWith('/api/searchPlaces') && JSON.parse(response.request().postData() ?? '{}').text === 'Lo',
    );
    releaseLo();
    await loAnswered;
    // The page has had the stale answer; two frames later it would show if taken.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await page.getByRole('option', { name: /London/ }).count(), 0, 'a stale answer replaced the list');
    assert.deepEqual(
      geocoder.queries.slice(asked).map((q) => q.name),
      ['Lo', 'Los'],
    );

    // The keyboard: Down moves through the rows, Enter picks the one pointed at without
    // sending the form, Escape closes the list and not the dialog.
    await field.fill('Lo');
    const options = page.getByRole('option');
    await page.getByRole('option', { name: /London, Ontario/ }).waitFor();
    const labels = await options.allInnerTexts();
    assert.ok(labels.length >= 2, `rows: ${labels}`);
    await field.press('ArrowDown');
    await field.press('ArrowDown');
    assert.equal(await options.nth(1).getAttribute('aria-selected'), 'true');
    await field.press('Enter');
    await page.getByRole('listbox').waitFor({ state: 'detached' });
    assert.ok(labels[1].includes(await field.inputValue()), `picked ${await field.inputValue()} of ${labels[1]}`);
    await page.getByRole('dialog').waitFor(); // not sent: still open
    await field.fill('Lon');
    await page.getByRole('listbox').waitFor();
    await field.press('Escape');
    await page.getByRole('listbox').waitFor({ state: 'detached' });
    await page.getByRole('dialog').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  });

  it('stores and shows a hostile name exactly as typed; an overlong name or a mistyped e-mail is refused', async () => {
    await openWorkspace(page, server);
    const hostile = ` "Zoë" <script>window.__pwned=1</script> ' OR 1=1 -- שלום 🌙✨ ${'X'.repeat(40)} `;
    const modal = await fillNewClient({
      name: `${hostile}${'X'.repeat(10000)}`,
      date: '2000-02-29',
      time: '23:59',
      placeTyped: '<img src=x onerror=window.__pwned=2>',
    });
    // The name field stops at the limit the core holds (the core's refusal of a longer
    // name sent by other means is an api test); a mistyped e-mail is refused and said.
    const nameField = modal.getByPlaceholder('e.g. Jane Smith');
    assert.equal((await nameField.inputValue()).length, 120);
    await nameField.fill(hostile);
    await modal.getByPlaceholder('e.g. jane@example.com').fill('not-an-email');
    const said = nextDialog();
    await modal.getByRole('button', { name: 'Save Client' }).click();
    assert.equal(await said, 'Please enter a valid e-mail address, for example name@example.com.');
    await modal.getByPlaceholder('e.g. jane@example.com').fill('');
    await modal.getByRole('button', { name: 'Save Client' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    const shown = sidebar().locator('.client-entry-name', { hasText: 'Zoë' });
    await shown.waitFor();
    assert.equal(await shown.textContent(), hostile);
    await shown.click();
    assert.equal(await page.locator('.client-card h2').textContent(), hostile);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    const stored = (await server.call('loadWorkspaceData')).result.clients.find((c) => c.name.includes('Zoë'));
    assert.equal(stored.name, hostile);
    assert.ok(
      !server.output().includes('Zoë') && !server.output().includes('onerror'),
      'personal data reached the log',
    );
    assert.deepEqual(browser.errors, []);
  });

  it('review flags London, Ontario stored with the United Kingdom and saves a new pick', async () => {
    const add = (name, place, pick) =>
      server.call('addClient', { name, birth_date: '1980-05-05', birth_time: '10:00', birth_place: place, pick });
    await add('Carl', 'London, Ontario', {
      label: 'London, Ontario',
      latitude: 51.5,
      longitude: -0.12,
      timezone: 'Europe/London',
      country: 'United Kingdom',
    });
    await openWorkspace(page, server);
    await openSettings(page);
    await page.getByRole('button', { name: 'Review Birth Places' }).click();
    const modal = page.getByRole('dialog');
    await modal.getByText('Review & Fix Birth Places').waitFor();
    await modal.getByText("Re-pick each client's exact birth city to correct coordinates and time zone.").waitFor();
    const carl = modal.locator('.review-entry', { hasText: 'Carl' });
    await carl.getByText('⚠ Country mismatch').waitFor();
    // Something is selected at once (the first client needing a look); pick Carl.
    await modal.locator('.review-pane h3').waitFor();
    await carl.click();
    await modal.locator('.review-pane h3', { hasText: 'Carl' }).waitFor();
    const saveCity = modal.getByRole('button', { name: 'Save City' });
    const field = modal.getByPlaceholder('Start typing a city…');
    await field.fill('London');
    assert.equal(await saveCity.isDisabled(), true);
    await modal.getByRole('option', { name: /London, Ontario, Canada/ }).click();
    await saveCity.click();
    await carl.getByText('✓ Updated').waitFor();
    const stored = (await server.call('loadWorkspaceData')).result.clients.find((c) => c.name === 'Carl');
    assert.equal(stored.country, 'Canada');
    assert.equal(stored.birth_place, 'London, Ontario, Canada');
    // The next client without coordinates is selected; back to Carl to open his card.
    await modal.locator('.review-pane h3', { hasText: 'Carl' }).waitFor({ state: 'detached' });
    await carl.click();
    await modal.getByRole('button', { name: 'Open Card' }).click();
    await page.locator('.client-card h2', { hasText: 'Carl' }).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  it('resolves the clients that have no coordinates', async () => {
    await server.call('addClient', {
      name: 'Dora',
      birth_date: '1970-03-03',
      birth_time: '06:00',
      birth_place: 'Nowhere Town',
    });
    await server.call('addClient', {
      name: 'Eli',
      birth_date: '1970-03-03',
      birth_time: '06:00',
      birth_place: 'Lomé, Togo',
      pick: null,
    });
    await openWorkspace(page, server);
    const panel = await openSettings(page);
    // Eli was located when he was added; Dora cannot be.
    const done = nextDialog();
    await panel.getByRole('button', { name: 'Resolve Client Locations' }).click();
    assert.equal(await done, 'Locations resolved for 0 client(s).');
  });
});
