// Starts the real `orbisk serve` on a free port with its own data and config folders and
// reads the address (with the per-run token) it prints.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function orbiskBinary() {
  const bin = process.env.ORBISK_BIN;
  if (!bin) throw new Error('Set ORBISK_BIN to the built orbisk program');
  return bin;
}

// One user's folders, kept across restarts of the server within a test. Removing them
// retries for a moment: a server stopped while it was still making its database may
// leave its last files a moment after it exits.
export function makeHome() {
  const dir = mkdtempSync(join(tmpdir(), 'orbisk-e2e-'));
  return {
    dir,
    dataDir: join(dir, 'data'),
    configDir: join(dir, 'config'),
    remove: () => rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }),
  };
}

export async function startServer(home, { timeoutMs = 120_000 } = {}) {
  const child = spawn(orbiskBinary(), ['serve', '--port', '0', '--data-dir', home.dataDir], {
    env: { ...process.env, XDG_CONFIG_HOME: home.configDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`orbisk serve printed no address in time:\n${output}`)), timeoutMs);
    const onData = (chunk) => {
      output += chunk;
      const match = output.match(/Orbisk is running at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-zA-Z]+)/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', (chunk) => {
      output += chunk;
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`orbisk serve exited (${code}) before printing its address:\n${output}`));
    });
  });
  const parsed = new URL(url);
  const server = {
    url,
    origin: parsed.origin,
    token: parsed.searchParams.get('token'),
    output: () => output,
    // A command called the way the page calls it.
    async call(name, args = {}) {
      const response = await fetch(`${parsed.origin}/api/${name}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Orbisk-Token': server.token },
        body: JSON.stringify(args),
      });
      return response.json();
    },
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 30_000);
      await exited;
      clearTimeout(timer);
    },
  };
  return server;
}

// Which of the named commands the running core does not offer.
export async function missingCommands(server, names) {
  const missing = [];
  for (const name of names) {
    const reply = await server.call(name, {});
    if (reply?.error?.code === 'unknown_command') missing.push(name);
  }
  return missing;
}

// Fails (not skips) the suite when the running core lacks a command it needs.
export async function requireCommands(server, names) {
  const missing = await missingCommands(server, names);
  if (missing.length) throw new Error(`the core does not offer ${missing.join(', ')}`);
}
