// The page under the content policy `orbisk serve` sends: it loads, draws and opens its
// forms with nothing blocked, while a script of foreign origin or written inline is stopped.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { closeSuite, openSuite } from '../lib/suite.mjs';
import { openWorkspace } from '../lib/workspace.mjs';

describe('content policy', () => {
  let home, server, browser, page;
  before(async () => {
    ({ home, server, browser, page } = await openSuite());
    await page.addInitScript(() => {
      window.policyViolations = [];
      document.addEventListener('securitypolicyviolation', (event) =>
        window.policyViolations.push(`${event.violatedDirective} ${event.blockedURI}`),
      );
    });
  });
  after(() => closeSuite({ home, server, browser }));

  it('is sent with the page and its files', async () => {
    for (const path of ['/', '/i18n/en.json']) {
      const response = await fetch(server.origin + path);
      const policy = response.headers.get('content-security-policy') ?? '';
      assert.match(policy, /default-src 'self'/, path);
      assert.match(policy, /frame-ancestors 'none'/, path);
      assert.equal(response.headers.get('x-content-type-options'), 'nosniff', path);
    }
  });

  it('blocks nothing the page itself loads or draws', async () => {
    await openWorkspace(page, server);
    await page.evaluate(() => document.fonts.ready);
    await page.locator('.sidebar').getByRole('button', { name: 'New Client Card' }).click();
    await page.getByRole('dialog').waitFor();
    await page.keyboard.press('Escape');
    assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
    assert.deepEqual(browser.errors, []);
  });

  it('stops inline and foreign scripts', async () => {
    await openWorkspace(page, server);
    const ran = await page.evaluate(async () => {
      const before = window.policyViolations.length;
      const bothRefused = new Promise((resolve) => {
        const seen = () => {
          if (window.policyViolations.length - before < 2) return;
          document.removeEventListener('securitypolicyviolation', seen);
          resolve();
        };
        document.addEventListener('securitypolicyviolation', seen);
      });
      const inline = document.createElement('script');
      inline.textContent = 'window.inlineRan = true';
      document.head.append(inline);
      const foreign = document.createElement('script');
      foreign.src = 'http://example.invalid/x.js';
      document.head.append(foreign);
      // Each refusal is reported as an event; the test ends when both have come.
      await bothRefused;
      return { inline: window.inlineRan === true, violations: window.policyViolations.length };
    });
    assert.equal(ran.inline, false);
    assert.ok(ran.violations >= 2, `violations reported: ${ran.violations}`);
    browser.errors.length = 0; // the two blocked scripts were this test's own doing
  });
});
