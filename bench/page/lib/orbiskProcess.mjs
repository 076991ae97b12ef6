// `orbisk serve` on a practice folder as its own process: the address it prints, its
// process id (for its memory), a clean stop, and commands called the way the page calls them.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { orbiskBinary } from './paths.mjs';

export async function startOrbisk(practice, { env = {}, timeoutMs = 120_000 } = {}) {
  const child = spawn(orbiskBinary(), ['serve', '--port', '0', '--data-dir', practice.dataDir], {
    env: { ...process.env, XDG_CONFIG_HOME: practice.configDir, ORBISK_NO_KEYRING: '1', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`orbisk serve printed no address in time:\n${output}`)), timeoutMs);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = output.match(/Orbisk is running at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-zA-Z]+)/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(new Error(`cannot run ${orbiskBinary()}: ${error.message}`));
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`orbisk serve exited (${code}) before printing its address:\n${output}`));
    });
  });
  const parsed = new URL(url);
  const token = parsed.searchParams.get('token');
  return {
    url,
    pid: child.pid,
    output: () => output,
    async call(name, args = {}) {
      const body = JSON.stringify(args);
      const send = () => fetch(`${parsed.origin}/api/${name}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Orbisk-Token': token },
        body,
      });
      // A kept-alive connection the server has just closed for idleness fails the write at
      // once; like a browser, send again on a new one.
      const stale = (error) => ['EPIPE', 'ECONNRESET', 'UND_ERR_SOCKET'].includes(error?.cause?.code);
      const response = await send().catch((error) => { if (stale(error)) return send(); throw error; });
      const reply = await response.json();
      if (reply.error) throw new Error(`${name}: ${reply.error.message ?? reply.error.code}`);
      return reply.result;
    },
    // A file a command prepared (`{fileId}`), fetched once as the page fetches it.
    async download(fileId) {
      const response = await fetch(`${parsed.origin}/api/files/${encodeURIComponent(fileId)}`, {
        method: 'POST',
        headers: { 'X-Orbisk-Token': token },
      });
      if (!response.ok) throw new Error(`file ${fileId}: HTTP ${response.status}`);
      return Buffer.from(await response.arrayBuffer());
    },
    // The address is printed before the database is open; this waits for it.
    async waitForDatabase(timeoutMs = 120_000) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const state = await this.call('databaseState');
        if (state.error) throw new Error(`the database did not open: ${state.error}`);
        if (!state.loading) return;
        if (Date.now() > deadline) throw new Error('the database did not open in time');
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
    // Resident memory of the orbisk process itself (its database server runs apart).
    residentBytes() {
      try {
        const match = readFileSync(`/proc/${child.pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)\s+kB/m);
        return match ? Number(match[1]) * 1024 : null;
      } catch {
        return null;
      }
    },
    // SIGTERM lets orbisk stop its database server, so the folder can be opened again.
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 60_000);
      await exited;
      clearTimeout(timer);
    },
  };
}
