// The sidebar list of a practice many viewports long, against a real core: the page holds
// only a window of entries and asks the core for the next as it scrolls, the actions stay
// in view, Up and Down walk the entries across windows, a new search lists from the top;
// and the card's forms: a write sent once however often it is submitted, a lost answer
// said on the page. The page never asks for the whole practice.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { expectNoPageErrors, openWorkspace } from '../lib/workspace.mjs';

const CLIENTS = 240;
const PICK = {
  label: 'Izmir, Turkey',
  latitude: 38.41,
  longitude: 27.14,
  timezone: 'Europe/Istanbul',
  country: 'Turkey',
};
const nameOf = (i) => `Client ${String(i).padStart(3, '0')}`;

describe('the sidebar list of a larger practice', () => {
  let home, server, browser, page;
  const asked = []; // the commands the page sent
  before(async () => {
    ({ home, server, browser, page } = await openSuite());
    for (let i = 0; i < CLIENTS; i++) {
      const reply = await server.call('addClient', {
        name: nameOf(i),
        birth_date: '1980-01-01',
        birth_time: '12:00',
        birth_place: PICK.label,
        pick: PICK,
        tags: i % 3 === 0 ? ['VIP', 'Career'] : [],
      });
      assert.ok(reply.result?.client, JSON.stringify(reply));
    }
    page.on('request', (request) => {
      const match = new URL(request.url()).pathname.match(/^\/api\/(.+)$/);
      if (match) asked.push(match[1]);
    });
  });
  after(() => closeSuite({ home, server, browser }));

  const list = () => page.locator('.sidebar .client-list');
  const entry = (name) =>
    list().locator('.client-entry', { has: page.locator('.client-entry-name', { hasText: new RegExp(`^${name}$`) }) });
  const scrollListTo = (top) =>
    list().evaluate((element, y) => {
      element.scrollTop = y;
    }, top);
  // Where the entries on screen sit in the list: their names, in order, and whether each
  // one starts where the one before it ends.
  const onScreen = () =>
    list().evaluate((element) => {
      const box = element.getBoundingClientRect();
      const entries = [...element.querySelectorAll('.client-entry')];
      const shown = entries.filter((e) => {
        const r = e.getBoundingClientRect();
        return r.bottom > box.top && r.top < box.bottom;
      });
      const items = entries.map((e) => e.parentElement.getBoundingClientRect());
      return {
        names: shown.map((e) => e.querySelector('.client-entry-name').textContent),
        rendered: entries.length,
        stacked: items.every((item, i) => i === 0 || Math.abs(item.top - items[i - 1].bottom) < 0.5),
      };
    });
  const focusedName = () =>
    page.evaluate(() => document.activeElement?.querySelector?.('.client-entry-name')?.textContent ?? null);

  it('holds a window of entries, follows the scrolling to the last client and keeps the actions in view', async () => {
    await openWorkspace(page, server);
    await entry(nameOf(0)).waitFor();
    await page
      .locator('.status-filter')
      .getByRole('button', { name: `All (${CLIENTS})`, exact: true })
      .waitFor();
    // Each dashboard view asks for its part once as the page opens (the saved language
    // arriving is no reason to ask again).
    await page.waitForLoadState('networkidle');
    const views = ['workspaceSummary', 'calendarMonth', 'upcoming', 'outreachPanel'];
    assert.deepEqual(
      views.map((name) => asked.filter((sent) => sent === name).length),
      views.map(() => 1),
      asked.join(' '),
    );
    const first = await onScreen();
    assert.ok(first.rendered < CLIENTS / 4, `${first.rendered} entries in the page`);
    assert.equal(first.names[0], nameOf(0));

    // The actions and the calendar slot lie inside the window, below the list.
    const viewport = page.viewportSize();
    for (const selector of ['.sidebar-actions', '.calendar-slot']) {
      const box = await page.locator(selector).boundingBox();
      assert.ok(box.y + box.height <= viewport.height + 1, `${selector} below the window`);
    }

    await scrollListTo(1e9);
    await entry(nameOf(CLIENTS - 1)).waitFor();
    await page.waitForFunction(
      (name) => {
        const list = document.querySelector('.client-list');
        const last = [...list.querySelectorAll('.client-entry-name')].find((e) => e.textContent === name);
        return last && last.getBoundingClientRect().bottom <= list.getBoundingClientRect().bottom + 1;
      },
      nameOf(CLIENTS - 1),
    );

    // Half-way down: consecutive clients in name order, each right below the one before.
    const middle = await list().evaluate((element) => element.scrollHeight / 2);
    await scrollListTo(middle);
    await page.waitForFunction(() => {
      const list = document.querySelector('.client-list');
      const box = list.getBoundingClientRect();
      return [...list.querySelectorAll('.client-entry')].some((e) => {
        const r = e.getBoundingClientRect();
        return r.top >= box.top && r.bottom <= box.bottom;
      });
    });
    const { names, stacked } = await onScreen();
    const numbers = names.map((name) => Number(name.slice(-3)));
    assert.ok(numbers.length > 1 && numbers.every((n, i) => i === 0 || n === numbers[i - 1] + 1), names.join(', '));
    assert.ok(numbers[0] > 0 && numbers.at(-1) < CLIENTS - 1, names.join(', '));
    assert.ok(stacked, 'entries overlap or leave gaps');
    await expectNoPageErrors(browser);
  });

  it('walks the entries with Up and Down across windows and opens the focused one with Enter', async () => {
    await openWorkspace(page, server);
    await entry(nameOf(0)).focus();
    for (let i = 0; i < 40; i++) await page.keyboard.press('ArrowDown');
    await page.waitForFunction(
      (name) => document.activeElement?.querySelector?.('.client-entry-name')?.textContent === name,
      nameOf(40),
    );
    await page.keyboard.press('ArrowUp');
    assert.equal(await focusedName(), nameOf(39));
    await page.keyboard.press('Enter');
    await page.locator('.client-card h2', { hasText: nameOf(39) }).waitFor();
    assert.equal(await list().locator('.client-entry.is-selected .client-entry-name').textContent(), nameOf(39));
    // Up on the first entry stays there.
    await scrollListTo(0);
    await entry(nameOf(0)).focus();
    await page.keyboard.press('ArrowUp');
    assert.equal(await focusedName(), nameOf(0));
  });

  it('lists a new search, status or tag from the top', async () => {
    await openWorkspace(page, server);
    const status = (label) =>
      page.locator('.status-filter').getByRole('button', { name: `${label} (${CLIENTS})`, exact: true });
    const cases = [
      {
        act: () => page.locator('.search-box input').fill('Client 1'),
        first: nameOf(100),
        undo: () => page.locator('.search-box input').fill(''),
      },
      {
        act: () => page.locator('select.tag-filter').selectOption('VIP'),
        first: nameOf(0),
        undo: () => page.locator('select.tag-filter').selectOption(''),
      },
      { act: () => status('Active').click(), first: nameOf(0), undo: () => status('All').click() },
    ];
    for (const { act, first, undo } of cases) {
      await entry(nameOf(0)).waitFor();
      await scrollListTo(4000);
      await page.waitForFunction(() => document.querySelector('.client-list').scrollTop > 0);
      await act();
      await entry(first).waitFor();
      assert.equal(await list().evaluate((element) => element.scrollTop), 0);
      assert.equal((await onScreen()).names[0], first);
      await undo();
    }
  });

  it('sends a session once however often the form is submitted, and says when the answer is lost', async () => {
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void dialog.accept();
    });
    await openWorkspace(page, server);
    await entry(nameOf(1)).click();
    await page.locator('.client-card h2', { hasText: nameOf(1) }).waitFor();
    const form = page.locator('form.session-form');
    const topic = form.locator('input[name="topic"]');

    // A write held on its way: Enter pressed again while it runs sends nothing more.
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    await page.route('**/api/logSession', async (route) => {
      await held;
      await route.continue();
    });
    const sent = asked.length;
    await topic.fill('Sent once');
    await topic.press('Enter');
    await topic.press('Enter');
    release();
    await page.locator('.session-entry', { hasText: 'Sent once' }).waitFor();
    assert.equal(await page.locator('.session-entry', { hasText: 'Sent once' }).count(), 1);
    assert.equal(asked.slice(sent).filter((name) => name === 'logSession').length, 1);
    await page.unroute('**/api/logSession');

    // The answer lost on the way: an alert, and the form keeps what was typed.
    await page.route('**/api/logSession', (route) => route.abort());
    await topic.fill('Lost on the way');
    await form.getByRole('button', { name: 'Add Session to Journal' }).click();
    await page.waitForFunction(() => !document.querySelector('form.session-form button[type="submit"]').disabled);
    assert.equal(dialogs.length, 1, 'one alert');
    assert.ok(dialogs[0].length > 0);
    assert.equal(await topic.inputValue(), 'Lost on the way');
    await page.unroute('**/api/logSession');
  });

  it('never asks for the whole practice nor refreshes the outreach list itself', () => {
    assert.ok(asked.length > 0);
    for (const name of ['loadWorkspaceData', 'refreshAlerts'])
      assert.ok(!asked.includes(name), `the page called ${name}`);
  });
});
