// The measured steps on an open workspace page. Each returns one try: { ms, domMs } or
// { error }, plus what it did. Setup between tries (filling the search box to reach a
// client) is not timed and is limited by the step's time limit too.
import { matchingNames } from './searchMatch.mjs';
import { timedStep } from './timedStep.mjs';

const SEARCH = '.search-box input';
const probe = (page, name, arg) => page.evaluate(([n, a]) => window.__orbiskBench[n](a), [name, arg]);
const exactName = (name) => new RegExp(`^\\s*${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\s*$`);

export function clientEntry(page, name) {
  return page.locator('.client-list .client-entry').filter({ has: page.locator('.client-entry-name', { hasText: exactName(name) }) });
}

// Replaces the search text and waits (untimed) until the list shows that search's result.
export async function setSearch(page, practice, text, timeoutMs) {
  const box = page.locator(SEARCH);
  if ((await box.inputValue()) === text) return;
  const names = matchingNames(practice.clients, text);
  const before = (await probe(page, 'listState', names)).signature;
  const until = names.length ? { kind: 'list', names, before } : { kind: 'text', selector: '.client-list', text: '' };
  const result = await timedStep(page, { start: { event: 'input', selector: SEARCH }, until, timeoutMs }, () => box.fill(text));
  if (result.error && names.length) throw new Error(`the list did not show the search "${text}" (${result.error})`);
}

// Types `text` one key at a time after clearing the box; each key press is one try.
// A key whose result the list cannot show differently (every entry on screen also
// matches the longer text) is not timed.
export async function typeSearch(page, practice, text, { timeoutMs, traffic }) {
  await setSearch(page, practice, '', timeoutMs);
  await page.locator(SEARCH).focus();
  const tries = [];
  for (let i = 1; i <= text.length; i++) {
    const query = text.slice(0, i);
    const names = matchingNames(practice.clients, query);
    const state = await probe(page, 'listState', names);
    if (state.allIn || names.length === 0) {
      await page.keyboard.press(text[i - 1]);
      await page.waitForTimeout(1500);
      tries.push({ query, skipped: 'the list on screen already fits this text' });
      continue;
    }
    const result = await timedStep(page, {
      start: { event: 'keydown', selector: SEARCH },
      until: { kind: 'list', names, before: state.signature },
      timeoutMs,
      traffic,
    }, () => page.keyboard.press(text[i - 1]));
    tries.push({ query, matches: names.length, ...result });
  }
  return tries;
}

export async function openClient(page, practice, client, { timeoutMs, traffic }) {
  await setSearch(page, practice, client.name, timeoutMs);
  const entry = clientEntry(page, client.name).first();
  await entry.waitFor({ timeout: timeoutMs });
  const result = await timedStep(page, {
    start: { event: 'click', selector: '.client-entry' },
    until: { kind: 'sessions', ids: client.sessionIds, notes: client.noteStarts },
    timeoutMs,
    traffic,
  }, () => entry.click());
  return { client: client.name, sessions: client.sessionIds.length, ...result };
}

// Logs a session on the open client card.
export async function logSession(page, topic, { timeoutMs, traffic }) {
  const form = page.locator('.session-form');
  await form.locator('[name=session_date]').fill(new Date().toISOString().slice(0, 10));
  await form.locator('[name=topic]').fill(topic);
  await form.locator('[name=fee]').fill('120');
  await form.locator('[name=notes]').fill('Benchmark session: the Moon in the fourth house and a move planned for the spring.');
  const result = await timedStep(page, {
    start: { event: 'click', selector: '.session-form button[type=submit]' },
    until: { kind: 'text', selector: '.session-timeline', text: topic },
    timeoutMs,
    traffic,
  }, () => form.locator('button[type=submit]').click());
  return { topic, ...result };
}

// Adds a client through the New Client Card form, with London picked from the place
// search; first the search box is set to the new name so the list can show the client
// wherever it sorts.
export async function addClient(page, practice, name, { timeoutMs, traffic }) {
  await setSearch(page, practice, name, timeoutMs);
  await page.locator('.sidebar-actions button', { hasText: 'New Client Card' }).first().click();
  await page.locator('#client-name').fill(name);
  await page.locator('#client-birth-date').fill('1990-05-17');
  await page.locator('#client-birth-time').fill('08:30');
  await page.locator('#client-birth-place').fill('Lo');
  await page.getByRole('option', { name: /London, England, United Kingdom/ }).click();
  const result = await timedStep(page, {
    start: { event: 'click', selector: 'button[type=submit]', formWith: '#client-name' },
    until: { kind: 'entryName', name },
    timeoutMs,
    traffic,
  }, () => page.locator('form:has(#client-name) button[type=submit]').click());
  await page.locator('#client-name').waitFor({ state: 'detached', timeout: timeoutMs }).catch(() => {});
  return { name, ...result };
}
