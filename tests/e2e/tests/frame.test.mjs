// The workspace frame in the browser: the privacy modal and its copy button, the modal
// conventions, the scroll-to-top control, the pulsing dots around a modal, and the layout at
// the two window sizes.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshot } from '../lib/browser.mjs';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { chooseLanguage, openSettings, openWorkspace } from '../lib/workspace.mjs';

const ASSURANCE_START =
  'A quick note on your privacy: all of your birth details and our session notes are kept only on my own computer';

describe('workspace frame', () => {
  let home, server, browser, page;
  before(async () => ({ home, server, browser, page } = await openSuite({ clipboard: true })));
  after(() => closeSuite({ home, server, browser }));

  it('privacy modal: texts, and the assurance copied with the astrologer name', async () => {
    await openWorkspace(page, server);
    // Typed but not saved: the running workspace already uses it.
    const panel = await openSettings(page);
    await panel.getByPlaceholder('e.g. Astrologer Jane').fill('  Jane Starling ');
    await page.getByRole('button', { name: 'Private & Local' }).click();
    const modal = page.getByRole('dialog');
    await modal.getByText('100% Local & Private').waitFor();
    for (const text of [
      "Orbisk is built privacy-first. Here is exactly how your clients' data stays protected:",
      'No cloud and no account — every client, chart and note lives encrypted on this computer alone.',
      'It works fully offline; the app never phones home or syncs anywhere.',
      'Only a city name is ever sent out, to look up coordinates — never a name, birth time or session note.',
    ]) {
      await modal.getByText(text, { exact: true }).waitFor();
    }
    const copyButton = modal.getByRole('button', { name: 'Copy assurance for clients' });
    await copyButton.click();
    await modal.getByRole('button', { name: 'Copied!' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.startsWith(ASSURANCE_START), copied);
    assert.ok(copied.endsWith('anything we discuss. — Jane Starling'), copied);
    // "Copied!" reverts after two seconds.
    await modal.getByRole('button', { name: 'Copy assurance for clients' }).waitFor({ timeout: 4000 });
    await screenshot(page, 'privacy-1280x800');
    await modal.getByRole('button', { name: 'Close', exact: true }).click();
    assert.equal(await page.getByRole('dialog').count(), 0);
  });

  it('privacy assurance falls back to the signature placeholder without a name', async () => {
    await openWorkspace(page, server);
    await page.getByRole('button', { name: 'Private & Local' }).click();
    const quote = page.getByRole('dialog').locator('blockquote');
    assert.ok((await quote.textContent()).endsWith('— [Your Name]'));
    await page.getByRole('dialog').getByRole('button', { name: 'Close', exact: true }).click();
  });

  it('modals close on the backdrop, not on clicks inside, and enlarge to 96% of the window', async () => {
    await openWorkspace(page, server);
    await page.getByRole('button', { name: 'Private & Local' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('100% Local & Private').click();
    assert.equal(await dialog.count(), 1, 'a click inside keeps it open');
    const viewport = page.viewportSize();
    assert.equal(Math.round((await dialog.boundingBox()).width), 512);
    await dialog.getByRole('button', { name: 'Enlarge' }).click();
    const enlarged = await dialog.boundingBox();
    assert.ok(Math.abs(enlarged.width - viewport.width * 0.96) <= 1, `width ${enlarged.width}`);
    await dialog.getByRole('button', { name: 'Shrink' }).waitFor();
    // The backdrop: a point outside the panel.
    await page.mouse.click(5, 5);
    assert.equal(await dialog.count(), 0, 'a backdrop click closes it');
    await page.getByRole('button', { name: 'Private & Local' }).click();
    assert.equal(
      Math.round((await page.getByRole('dialog').boundingBox()).width),
      512,
      'closing reset the enlarged flag',
    );
    await page.mouse.click(5, 5);
  });

  it('scroll-to-top appears past 100 px of any scrolled area and scrolls back', async () => {
    await page.setViewportSize({ width: 800, height: 600 });
    await openWorkspace(page, server);
    await openSettings(page);
    const button = page.getByRole('button', { name: 'Scroll to Top' });
    assert.equal(await button.count(), 0);
    await page.locator('.sidebar').evaluate((element) => {
      element.scrollTop = 300;
    });
    await button.waitFor();
    assert.equal(await button.locator('img').getAttribute('alt'), 'Orbisk Logo');
    await button.click();
    await page.waitForFunction(() => document.querySelector('.sidebar').scrollTop === 0);
    await button.waitFor({ state: 'detached' });
    await page.locator('.sidebar').evaluate((element) => {
      element.scrollTop = 250;
    });
    await button.waitFor();
    await page.locator('.sidebar').evaluate((element) => {
      element.scrollTop = 50;
    });
    await button.waitFor({ state: 'detached' });
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('the pulsing dots outside an open modal hold still while it is open', async () => {
    await page.setViewportSize({ width: 800, height: 600 });
    await openWorkspace(page, server);
    await openSettings(page);
    await page.locator('.sidebar').evaluate((element) => {
      element.scrollTop = 300;
    });
    await page.getByRole('button', { name: 'Scroll to Top' }).waitFor();
    const states = () =>
      page.evaluate(() =>
        ['.local-pill .pulse-dot', '.scroll-to-top .pulse-dot'].map(
          (selector) => getComputedStyle(document.querySelector(selector)).animationPlayState,
        ),
      );
    assert.deepEqual(await states(), ['running', 'running']);
    await page.getByRole('button', { name: 'Private & Local' }).click();
    await page.getByRole('dialog').waitFor();
    assert.deepEqual(await states(), ['paused', 'paused']);
    await page.getByRole('dialog').getByRole('button', { name: 'Close', exact: true }).click();
    assert.deepEqual(await states(), ['running', 'running']);
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  it('stacks the sidebar above the main area on a narrow window', async () => {
    await page.setViewportSize({ width: 600, height: 800 });
    await openWorkspace(page, server);
    const sidebar = await page.locator('.sidebar').boundingBox();
    const main = await page.locator('.main-area').boundingBox();
    assert.ok(sidebar.y + sidebar.height <= main.y + 1, 'sidebar above the main area');
    assert.equal(Math.round(sidebar.width), 600);
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  const layouts = [
    { width: 1280, height: 800, language: 'English 🇺🇸', code: 'en', name: '1280x800' },
    { width: 800, height: 600, language: 'English 🇺🇸', code: 'en', name: '800x600' },
    // German labels run longest.
    { width: 800, height: 600, language: 'Deutsch 🇩🇪', code: 'de', name: '800x600-de' },
  ];
  for (const { width, height, language, code, name } of layouts) {
    it(`nothing overlaps or is cut off at ${name}`, async () => {
      await page.setViewportSize({ width, height });
      await openWorkspace(page, server);
      await chooseLanguage(page, language, code);
      await screenshot(page, `dashboard-${name}`);
      await openSettings(page);
      await page.locator('.tax-settings input[type="checkbox"]').first().check();
      await page.locator('.tax-block .button-link').click();
      await screenshot(page, `settings-${name}`);
      await page.locator('.settings-panel .button-primary').scrollIntoViewIfNeeded();
      await screenshot(page, `settings-lower-${name}`);
      const problems = await page.evaluate(() => {
        const found = [];
        if (document.documentElement.scrollWidth > window.innerWidth) found.push('the page scrolls sideways');
        // Every visible control shows its whole text and stays inside its container.
        for (const element of document.querySelectorAll('button, input, select, .stat-card, .status-badge')) {
          const box = element.getBoundingClientRect();
          if (box.width === 0 || element.closest('.scroll-to-top')) continue;
          if (element.scrollWidth > element.clientWidth + 1 && element.tagName === 'BUTTON')
            found.push(`text cut: ${element.textContent}`);
          const container = element.closest('.sidebar, .main-area');
          if (container) {
            const outer = container.getBoundingClientRect();
            if (box.left < outer.left - 1 || box.right > outer.right + 1)
              found.push(`outside its area: ${element.outerHTML.slice(0, 80)}`);
          }
        }
        // The three stat cards do not overlap each other.
        const cards = [...document.querySelectorAll('.stat-card')].map((card) => card.getBoundingClientRect());
        for (let i = 0; i < cards.length; i++)
          for (let j = i + 1; j < cards.length; j++) {
            const a = cards[i],
              b = cards[j];
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
              found.push(`stat cards ${i} and ${j} overlap`);
          }
        return found;
      });
      assert.deepEqual(problems, []);
      await page.locator('.tax-settings input[type="checkbox"]').first().uncheck();
    });
  }
});
